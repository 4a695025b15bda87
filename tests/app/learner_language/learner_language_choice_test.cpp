/*
 * Checks how a learner language choice changes the shared source, what it hands to the platform
 * and what happens when the save fails. The fixture wires a source starting at de, a platform
 * double and an error recorder into the choice. A test then acts through preview or choose and
 * reads the change signals, the saved list or the recorded texts. The last test maps a system
 * language list to a suggestion without the fixture.
 */
#include "app/channels/contracts/ui_language_platform.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_names.h"
#include "app/learner_language/learner_language_source.h"
#include "tests/support/locale_printer.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class SavingPlatform : public UiLanguagePlatform {
public:
    QCoro::Task<QList<Locale>> systemLanguages() override { co_return QList<Locale>{}; }
    QCoro::Task<QList<Locale>> preferredLanguages() override { co_return QList<Locale>{}; }
    QCoro::Task<void> savePreferredLanguage(Locale locale) override
    {
        // Appended before the failure check, so even a rejected save shows which locale was handed
        // over.
        saved.append(locale);
        if (failure)
            throw UiLanguagePlatformFailure(*failure);
        co_return;
    }

    QList<Locale> saved;
    std::optional<QString> failure;
};

class LearnerLanguageChoiceTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so source and platform must stand before choice,
    // which takes both, and recorded before the callback that writes to it.
    LearnerLanguageSource source{LearnerLanguageService(Locale(QStringLiteral("de")))};
    SavingPlatform platform;
    QList<QString> recorded;
    LearnerLanguageChoice choice{source, Locale(QStringLiteral("pl")), platform, [this](std::exception_ptr error) {
                                     try {
                                         std::rethrow_exception(error);
                                     } catch (const std::exception& caught) {
                                         recorded.append(describeException(caught));
                                     }
                                 }};
};

TEST_F(LearnerLanguageChoiceTest, PreviewSwitchesToTheSupportedLocaleWithoutSaving)
{
    QSignalSpy changes(&source, &LearnerLanguageSource::changed);
    // pt_AO resolves to pt_PT, not to plain pt. That differs from the starting de, so it is the
    // first of the two changes.
    choice.preview(Locale::withCountry(QStringLiteral("pt"), QStringLiteral("AO")));
    EXPECT_EQ(LearnerLanguageNames::tagOf(choice.current()), QStringLiteral("pt_PT"));
    // No supported locale matches he, so the preview falls back to en, the second change.
    choice.preview(Locale(QStringLiteral("he")));
    EXPECT_EQ(choice.current(), Locale(QStringLiteral("en")));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(platform.saved.isEmpty());
}

TEST_F(LearnerLanguageChoiceTest, PreviewOfTheCurrentLocaleDoesNotNotify)
{
    QSignalSpy changes(&source, &LearnerLanguageSource::changed);
    // de_AT resolves to de, which the source already holds, so the resolved locale decides whether
    // to notify.
    choice.preview(Locale::withCountry(QStringLiteral("de"), QStringLiteral("AT")));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(LearnerLanguageChoiceTest, ChooseSavesTheChosenLocale)
{
    QCoro::waitFor(choice.choose(Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"))));
    ASSERT_EQ(platform.saved.size(), 1);
    EXPECT_EQ(platform.saved.front(), Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant")));
    EXPECT_TRUE(recorded.isEmpty());
}

TEST_F(LearnerLanguageChoiceTest, FailedSaveIsRecordedAndThePreviewStays)
{
    platform.failure = QStringLiteral("save:invalid_language");
    QCoro::waitFor(choice.choose(Locale(QStringLiteral("fr"))));
    // Getting here shows that choose finished normally: the failure goes to the callback instead
    // of the caller.
    EXPECT_EQ(recorded, QList<QString>{QStringLiteral("UiLanguagePlatformFailure(save:invalid_language)")});
    EXPECT_EQ(choice.current(), Locale(QStringLiteral("fr")));
}

TEST(LearnerLanguageSystemLanguageTest, SuggestsTheSupportedLocaleOfTheSystemList)
{
    EXPECT_EQ(LearnerLanguageChoice::systemLanguageOf({Locale(QStringLiteral("nn"))}), Locale(QStringLiteral("nb")));
    EXPECT_EQ(LearnerLanguageChoice::systemLanguageOf({}), Locale(QStringLiteral("en")));
}

} // namespace
} // namespace kelmora::test
