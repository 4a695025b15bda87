/*
 * Checks how the start values are read from the platform: the learner language comes from the
 * preferred list, the suggestion from the system list. The platform double logs its calls and
 * fails a read whose list was not set, and the fixture's read helper runs the coroutine to its end
 * while collecting the text of reported errors.
 */
#include "app/channels/contracts/ui_language_platform.h"
#include "app/learner_language/learner_language_names.h"
#include "app/learner_language/learner_language_start.h"
#include "tests/support/locale_printer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class ListingPlatform : public UiLanguagePlatform {
public:
    QCoro::Task<QList<Locale>> systemLanguages() override
    {
        calls.append(QStringLiteral("systemLanguages"));
        // An unset list stands for a failing read, unlike an empty list, which would be returned.
        // The throw happens inside the coroutine, so it reaches whoever awaits the task.
        if (!system)
            throw UiLanguagePlatformFailure(QStringLiteral("systemLanguages:missing_plugin"));
        co_return *system;
    }
    QCoro::Task<QList<Locale>> preferredLanguages() override
    {
        calls.append(QStringLiteral("preferredLanguages"));
        if (!preferred)
            throw UiLanguagePlatformFailure(QStringLiteral("preferredLanguages:missing_plugin"));
        co_return *preferred;
    }
    QCoro::Task<void> savePreferredLanguage(Locale) override { co_return; }

    std::optional<QList<Locale>> system;
    std::optional<QList<Locale>> preferred;
    QStringList calls;
};

class LearnerLanguageStartTest : public ::testing::Test {
protected:
    LearnerLanguageStart read()
    {
        // The callback rethrows the pointer because describeCurrentException needs an exception
        // being handled. It runs during runCoroutine, so recorded is complete when read returns.
        return runCoroutine(LearnerLanguageStart::read(platform, [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                recorded.append(describeCurrentException());
            }
        }));
    }

    ListingPlatform platform;
    QStringList recorded;
};

TEST_F(LearnerLanguageStartTest, LearnerLanguageFromThePreferredListSuggestionFromTheSystemList)
{
    // The two lists name different languages, so swapping them in the code under test would fail
    // both tag checks.
    platform.system = QList<Locale>{Locale::withCountry("pt", "AO")};
    platform.preferred = QList<Locale>{Locale::withCountry("zh", "TW")};
    const auto start = read();
    EXPECT_EQ(LearnerLanguageNames::tagOf(start.learnerLanguage.locale()), QStringLiteral("zh_Hant"));
    EXPECT_EQ(LearnerLanguageNames::tagOf(start.suggestedSystemLanguage), QStringLiteral("pt_PT"));
    // Fixes the order of the reads and that each happens once.
    EXPECT_EQ(platform.calls, (QStringList{"systemLanguages", "preferredLanguages"}));
    EXPECT_TRUE(recorded.isEmpty());
}

TEST_F(LearnerLanguageStartTest, FailedReadsAreRecordedAndCountAsEmpty)
{
    // Neither list is set, so both reads fail. The first failure must not stop the second read,
    // and both values end at en.
    const auto start = read();
    EXPECT_EQ(start.learnerLanguage.locale(), Locale("en"));
    EXPECT_EQ(start.suggestedSystemLanguage, Locale("en"));
    EXPECT_EQ(recorded,
              (QStringList{"UiLanguagePlatformFailure(systemLanguages:missing_plugin)",
                           "UiLanguagePlatformFailure(preferredLanguages:missing_plugin)"}));
}

TEST_F(LearnerLanguageStartTest, UnsupportedPreferredListGivesEnglish)
{
    platform.system = QList<Locale>{Locale("nn")};
    // Neither he nor yue is supported. The system list would give nb, yet it does not stand in for
    // the preferred one.
    platform.preferred = QList<Locale>{Locale("he"), Locale("yue")};
    const auto start = read();
    EXPECT_EQ(start.learnerLanguage.locale(), Locale("en"));
    EXPECT_EQ(start.suggestedSystemLanguage, Locale("nb"));
}

} // namespace
} // namespace kelmora::test
