/*
 * Checks how the adapter turns the host's language tags into Locale values and a chosen Locale
 * back into a tag. The fixture puts a FakeHost and the adapter on one Messenger, so a test scripts
 * an answer, runs the coroutine and compares the locales, the recorded arguments or the failure's
 * code. The last test needs no host: it joins tagFor with LearnerLanguageService to show that a
 * saved tag leads back to the locale it came from.
 */
#include "app/channels/host_ui_language_adapter.h"
#include "app/learner_language/learner_language_service.h"
#include "engine/messenger.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/locale_printer.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {

namespace {

using engine::ChannelList;
using engine::ChannelValue;

const QString channel = QStringLiteral("kelmora/ui_language");

class UiLanguageAdapterTest : public ::testing::Test {
protected:
    // Gives an empty text when the task did not end in a UiLanguagePlatformFailure, so a call that
    // wrongly succeeds shows up as a code that does not match.
    QString failureCode(QCoro::Task<QList<Locale>> task)
    {
        const auto failure = failureOf<UiLanguagePlatformFailure>(std::move(task));
        return failure ? failure->code() : QString();
    }

    engine::Messenger messenger;
    FakeHost host{messenger};
    HostUiLanguageAdapter adapter{messenger};
};

TEST_F(UiLanguageAdapterTest, KeepsTheNonEmptyTextsInTheirOrder)
{
    // The empty text, the number and the null are skipped without failing the call, and the two
    // tags left keep their order. "zh-Hant-TW" is split into language, script and country.
    host.answer(channel, QStringLiteral("preferredLanguages"), ChannelList{"", 5, "de-DE", nullptr, "zh-Hant-TW"});
    EXPECT_EQ(
        runCoroutine(adapter.preferredLanguages()),
        (QList<Locale>{Locale::withCountry("de", "DE"), Locale("zh", QStringLiteral("Hant"), QStringLiteral("TW"))}));
}

// A null answer counts as no languages, but an answer of another kind, here a map, is an error and
// is not read as empty.
TEST_F(UiLanguageAdapterTest, NoAnswerIsAnEmptyListAndAnotherKindIsAFormatError)
{
    host.answer(channel, QStringLiteral("systemLanguages"));
    EXPECT_TRUE(runCoroutine(adapter.systemLanguages()).isEmpty());
    host.answer(channel, QStringLiteral("systemLanguages"), ChannelValue{{"0", "de"}});
    EXPECT_TRUE(failureOf<FormatError>(adapter.systemLanguages()));
}

TEST_F(UiLanguageAdapterTest, FailuresNameTheMethodAndTheReason)
{
    host.answerError(channel, QStringLiteral("systemLanguages"), QStringLiteral("defaults_unreadable"));
    EXPECT_EQ(failureCode(adapter.systemLanguages()), QStringLiteral("systemLanguages:defaults_unreadable"));
    host.answerNotImplemented(channel, QStringLiteral("preferredLanguages"));
    EXPECT_EQ(failureCode(adapter.preferredLanguages()), QStringLiteral("preferredLanguages:missing_plugin"));

    // Nothing serves this messenger, and the code is the same as for a host that answers "not
    // implemented", so callers have one case to handle.
    engine::Messenger unserved;
    HostUiLanguageAdapter alone(unserved);
    EXPECT_EQ(failureCode(alone.systemLanguages()), QStringLiteral("systemLanguages:missing_plugin"));
}

TEST_F(UiLanguageAdapterTest, SavesTheTagThatReadsBackAsTheSameLocale)
{
    host.answer(channel, QStringLiteral("savePreferredLanguage"));
    runCoroutine(adapter.savePreferredLanguage(Locale::withCountry("pt", "PT")));
    ASSERT_EQ(host.calls().size(), 1);
    EXPECT_EQ(host.calls().front().arguments, (ChannelValue{{"tag", "pt-PT"}}));
}

TEST_F(UiLanguageAdapterTest, SaveFailuresAreNamedSave)
{
    host.answerError(channel, QStringLiteral("savePreferredLanguage"), QStringLiteral("invalid_language"));
    auto failure = failureOf<UiLanguagePlatformFailure>(adapter.savePreferredLanguage(Locale("de")));
    ASSERT_TRUE(failure);
    // The prefix is the short "save" and not the method's name, unlike the two reading calls,
    // which use theirs.
    EXPECT_EQ(failure->code(), QStringLiteral("save:invalid_language"));
    EXPECT_EQ(failure->text(), QStringLiteral("UiLanguagePlatformFailure(save:invalid_language)"));

    host.stopServing(channel);
    failure = failureOf<UiLanguagePlatformFailure>(adapter.savePreferredLanguage(Locale("de")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), QStringLiteral("save:missing_plugin"));
}

TEST(UiLanguageTagTest, TagForEverySupportedLocaleReadsBackAsItself)
{
    // Takes the full way round for each supported locale: locale to tag, tag to locale, then
    // select. A supported locale whose tag selects another one would change the learner's language
    // on the next read.
    for (const Locale& locale : LearnerLanguageService::supportedLocales()) {
        const QString tag = HostUiLanguageAdapter::tagFor(locale);
        EXPECT_EQ(LearnerLanguageService::select({LearnerLanguageService::localeFromTag(tag)}).locale(), locale)
            << tag.toStdString();
    }
    // A bare "zh" or "pt" is written with its script or region, while "nb" stays as it is. A
    // country outside the supported set is dropped: de with AT becomes "de".
    EXPECT_EQ(HostUiLanguageAdapter::tagFor(Locale("zh")), QStringLiteral("zh-Hans"));
    EXPECT_EQ(HostUiLanguageAdapter::tagFor(Locale("pt")), QStringLiteral("pt-BR"));
    EXPECT_EQ(HostUiLanguageAdapter::tagFor(Locale("nb")), QStringLiteral("nb"));
    EXPECT_EQ(HostUiLanguageAdapter::tagFor(Locale::withCountry("de", "AT")), QStringLiteral("de"));
}

} // namespace
} // namespace kelmora::test
