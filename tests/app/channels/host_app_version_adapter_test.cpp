/*
 * Checks which host answers the app version adapter accepts and which failure each of the others
 * becomes. Every row of the table pairs a scripted host answer with one of three outcomes, and the
 * parameterised test plays the script before it calls the adapter. Answers of the wrong type are
 * format errors; bad text, null, host errors and a missing handler all count as an unavailable
 * version.
 */
#include "app/channels/host_app_version_adapter.h"
#include "engine/messenger.h"
#include "tests/app/channels/host_answer_cases.h"
#include "tests/support/failure_of.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

const QString channel = QStringLiteral("kelmora/app_version");
const QString method = QStringLiteral("appVersion");

struct AppVersionCase {
    HostAnswerCase answer;
    enum class Outcome { accepted, unavailable, formatError } outcome;
};

void PrintTo(const AppVersionCase& c, std::ostream* out)
{
    // Reuses the label of the answer, so a failing row is shown by its description.
    PrintTo(c.answer, out);
}

class AppVersionAnswerTest : public ::testing::TestWithParam<AppVersionCase> {
protected:
    engine::Messenger messenger;
    FakeHost host{messenger};
    HostAppVersionAdapter adapter{messenger};
};

TEST_P(AppVersionAnswerTest, AcceptsOnlyAWholeVersionText)
{
    // The script has to run before the adapter is called, because it decides what the host will
    // reply.
    GetParam().answer.script(host, channel, method);
    switch (GetParam().outcome) {
    case AppVersionCase::Outcome::accepted:
        // Accepted rows only show that some text came back; the separate test below compares the
        // exact text.
        EXPECT_FALSE(runCoroutine(adapter.appVersion()).isEmpty());
        break;
    case AppVersionCase::Outcome::unavailable:
        EXPECT_TRUE(failureOf<AppVersionUnavailable>(adapter.appVersion()));
        break;
    case AppVersionCase::Outcome::formatError:
        EXPECT_TRUE(failureOf<FormatError>(adapter.appVersion()));
        break;
    }
}

using Outcome = AppVersionCase::Outcome;
// The length limit is tested on both sides: "1.0.0+" has 6 characters, so 26 digits make 32, which
// passes, and 27 make 33, which does not. A line feed at either end is refused, so the whole text
// has to match and not just a part or a line of it. Tests are named by index because the labels
// contain spaces, which GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Answers, AppVersionAnswerTest,
    ::testing::Values(
        AppVersionCase{HostAnswerCase::value("version and build", "1.0.0+1"), Outcome::accepted},
        AppVersionCase{HostAnswerCase::value("all allowed characters", "aZ09._+-"), Outcome::accepted},
        AppVersionCase{HostAnswerCase::value("32 characters", QStringLiteral("1.0.0+") + QString(26, u'7')),
                       Outcome::accepted},
        AppVersionCase{HostAnswerCase::value("33 characters", QStringLiteral("1.0.0+") + QString(27, u'7')),
                       Outcome::unavailable},
        AppVersionCase{HostAnswerCase::value("with a space", "1.0 beta"), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::value("trailing line feed", "1.0.0+1\n"), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::value("leading line feed", "\n1.0.0+1"), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::value("empty", ""), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::value("null", engine::ChannelValue()), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::error("host error", "app_version_unavailable"), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::notImplemented(), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::unserved(), Outcome::unavailable},
        AppVersionCase{HostAnswerCase::value("integer", 5), Outcome::formatError},
        AppVersionCase{HostAnswerCase::value("map", engine::ChannelValue{{"version", "1.0"}}), Outcome::formatError}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(AppVersionAdapterTest, AnswersTheHostsText)
{
    engine::Messenger messenger;
    FakeHost host(messenger);
    // The version is passed on unchanged, with the build number after the plus sign.
    host.answer(channel, method, "2.4.1+87");
    HostAppVersionAdapter adapter(messenger);
    EXPECT_EQ(runCoroutine(adapter.appVersion()), QStringLiteral("2.4.1+87"));
}

} // namespace
} // namespace kelmora::test
