/*
 * Checks how the --launch-debug switch turns a JSON file into compact text, and what is logged
 * when it cannot. The fixture writes the file and reads it back through a command line, while
 * QtMessageRecorder holds the Qt messages. An absent switch is silent. An empty switch or a bad
 * file gives no map and exactly one message, so a wrong path shows up in the log.
 */
#include "host/e2e_setup_boundary/launch_debug_file.h"
#include "tests/support/qt_message_recorder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

using namespace kelmora::test;

class LaunchDebugFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& content)
    {
        const QString path = folder.filePath(QStringLiteral("launch-debug.json"));
        QFile file(path);
        // A non-fatal check, since the fatal form needs a function that returns void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Puts the program name first, as in a real argument list, so that callers pass only the
    // switches.
    static std::optional<QString> read(const QStringList& switches)
    {
        return readLaunchDebugFile(CommandLine(QStringList{QStringLiteral("kelmora")} + switches));
    }

    QTemporaryDir folder;
    QtMessageRecorder messages;
};

TEST_F(LaunchDebugFileTest, WithoutTheSwitchThereIsNoMapAndNothingIsSaid)
{
    EXPECT_EQ(read({QStringLiteral("--e2e-setup-boundary=speech-mismatch")}), std::nullopt);
    EXPECT_TRUE(QtMessageRecorder::messages.isEmpty());
}

TEST_F(LaunchDebugFileTest, AnObjectIsHandedOnAsCompactTextWithItsValuesAsTheyAre)
{
    // The keys are not in alphabetical order, so the expected text also shows that the order of
    // the file is kept, that 90 stays an integer and that ë is not escaped.
    const QString path
        = write("{ \"OnboardingScreen.presentation\": \"summary\",\n \"ConversationScreen.dailyRemainingSeconds\": 90,"
                " \"ConversationScreen.voiceName\": \"Zoë\", \"x\": [1.5, null, {\"y\": true}] }\n");
    EXPECT_EQ(read({QStringLiteral("--launch-debug=") + path}),
              QStringLiteral(R"({"OnboardingScreen.presentation":"summary",)"
                             R"("ConversationScreen.dailyRemainingSeconds":90,"ConversationScreen.voiceName":"Zoë",)"
                             R"("x":[1.5,null,{"y":true}]})"));
    EXPECT_TRUE(QtMessageRecorder::messages.isEmpty());
}

TEST_F(LaunchDebugFileTest, AFileThatHoldsNoObjectIsLeftOutWithItsReason)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // none: no such file
        const char* reason;
    };
    // Three reasons are kept apart: a file that cannot be read, text that does not parse, and
    // valid JSON of the wrong kind. An empty file belongs to the second.
    const Case cases[] = {
        {"a list", QByteArray(R"(["OnboardingScreen.presentation"])"), "it holds no JSON object"},
        {"a text", QByteArray(R"("summary")"), "it holds no JSON object"},
        {"not JSON", QByteArray(R"({"OnboardingScreen.presentation":)"), "it is not JSON"},
        {"empty", QByteArray(), "it is not JSON"},
        {"no such file", std::nullopt, "it cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared through the class, so it is emptied for each case and the size check
        // below counts only this one.
        QtMessageRecorder::messages.clear();
        const QString path = c.content ? write(*c.content) : folder.filePath(QStringLiteral("missing.json"));
        EXPECT_EQ(read({QStringLiteral("--launch-debug=") + path}), std::nullopt);
        ASSERT_EQ(QtMessageRecorder::messages.size(), 1);
        const QString& message = QtMessageRecorder::messages.first();
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1StringView(c.reason))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("without a launch-debug map"))) << message.toStdString();
    }
}

TEST_F(LaunchDebugFileTest, AnEmptySwitchNamesNoFile)
{
    EXPECT_EQ(read({QStringLiteral("--launch-debug=")}), std::nullopt);
    ASSERT_EQ(QtMessageRecorder::messages.size(), 1);
    EXPECT_TRUE(QtMessageRecorder::messages.first().contains(QStringLiteral("names no file")));
}

} // namespace
} // namespace kelmora::host
