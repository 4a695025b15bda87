/*
 * Runs the end-to-end shell script as a child process on the built program and checks its exit
 * status, its output and what is left in a temporary folder. runHarness() builds the environment
 * and command line, blocks until the script ends and returns the status with both streams. Where a
 * run keeps its results, the tests take standard output as the path of a file in the kept folder
 * and find the rest from there. The last test needs only an exit code and starts the script
 * directly.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// scripts/e2e-harness.sh on the real program: a profile, private folders and one capture request.
class E2EHarnessScriptTest : public ::testing::TestWithParam<const char*> {
protected:
    struct Run {
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };

    // The settings go in last, so a test can override the removed variables and TMPDIR. A script
    // still running after 90 seconds fails the expectation but the function goes on, and the
    // returned exit code then says nothing about the run.
    Run runHarness(QStringList arguments, const QList<QPair<QString, QString>>& settings = {})
    {
        QProcess harness;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed so that the desktop or Qt platform of whoever runs the tests does not decide
        // where the program draws; the tests choose that by argument.
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        // Temporary folders that honour TMPDIR land in the fixture's own, where the tests can
        // count what a run left behind.
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        for (const auto& [name, value] : settings)
            environment.insert(name, value);
        harness.setProcessEnvironment(environment);
        // The script takes the program's path as its first argument, ahead of the options.
        arguments.prepend(QStringLiteral(KELMORA_PROGRAM_PATH));
        harness.start(QStringLiteral(KELMORA_SOURCE_DIR "/scripts/e2e-harness.sh"), arguments);
        EXPECT_TRUE(harness.waitForFinished(90000));
        return Run{harness.exitCode(), harness.readAllStandardOutput(), harness.readAllStandardError()};
    }

    // GoogleTest makes a new fixture for each test and parameter, so this starts empty each time
    // and is deleted with its contents afterwards.
    QTemporaryDir temporary;
};

TEST_P(E2EHarnessScriptTest, StartsTheProgramWithTheProfileAndAsksForOneCapture)
{
    const QString display = QString::fromLatin1(GetParam());
    // Only the xvfb parameter depends on an installed tool; the offscreen one runs on.
    if (display == u"xvfb" && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const Run run = runHarness({QStringLiteral("--profile=speech-mismatch"), QStringLiteral("--timeout=3"),
                                QStringLiteral("--display=") + display, QStringLiteral("--scenario=setup-home")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("host started with profile speech-mismatch")) << run.errors.toStdString();
    // The path is printed with surrounding whitespace such as a newline, which would become part
    // of the file name if it were not trimmed.
    QFile ready(QString::fromUtf8(run.output.trimmed()));
    ASSERT_TRUE(ready.open(QIODevice::ReadOnly));
    const QByteArray receipt = ready.readAll();
    EXPECT_TRUE(receipt.contains("\"request_id\":1"));
    EXPECT_TRUE(receipt.contains("\"element.product-work-surface\"")) << "the capture shows the product's work surface";
    EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() <= 1)
        << "only a successful run keeps its folder";
}

INSTANTIATE_TEST_SUITE_P(Displays, E2EHarnessScriptTest, ::testing::Values("offscreen", "xvfb"));

// A suite of its own for tests without a parameter. They share the helper and the folder but must
// not call GetParam(), which has no value under TEST_F.
class E2EHarnessLaunchDebugTest : public E2EHarnessScriptTest { };

TEST_F(E2EHarnessLaunchDebugTest, HandsTheFileToTheProgramWhichRunsOnWithoutAMapItCannotUse)
{
    struct Case {
        const char* name;
        QByteArray content;
        bool refused;
    };
    const Case cases[] = {
        {"an object", R"({"OnboardingScreen.presentation":"summary"})", false},
        {"a list", R"(["OnboardingScreen.presentation"])", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same path, so the second replaces the content of the first.
        const QString path = temporary.filePath(QStringLiteral("launch-debug.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the buffered bytes; the script could otherwise read an empty file.
        file.close();

        const Run run = runHarness({QStringLiteral("--profile=speech-mismatch"), QStringLiteral("--timeout=3"),
                                    QStringLiteral("--launch-debug=") + path});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The log lies one folder above the printed file: for run/capture/ready.json this opens
        // run/program.log.
        QFile log(QFileInfo(QString::fromUtf8(run.output.trimmed())).dir().filePath(QStringLiteral("../program.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray output = log.readAll();
        // One comparison covers both directions: the list must produce the message and the object
        // must not.
        EXPECT_EQ(
            output.contains("The launch-debug file \"" + path.toUtf8() + "\" is left out: it holds no JSON object"),
            c.refused)
            << output.toStdString();
    }
}

class E2EHarnessLearnerTest : public E2EHarnessScriptTest { };

// The learner gets the running program and its own copy of the data file on a private session
// bus with an accessibility bus (the fixture learner checks each), and its status is the run's.
TEST_F(E2EHarnessLearnerTest, HandsTheRunningProgramToTheLearnerAndEndsWithItsStatus)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const QString dataFile = temporary.filePath(QStringLiteral("application-data.json"));
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"version":5})");
    file.close();
    // Status 3 beside 0 shows that a failing learner's own number comes through, not just some
    // nonzero status.
    for (const char* status : {"0", "3"}) {
        SCOPED_TRACE(status);
        const Run run
            = runHarness({QStringLiteral("--profile=speech-mismatch"), QStringLiteral("--data-file=") + dataFile,
                          QStringLiteral("--learner=" KELMORA_FIXTURES_DIR "/e2e_harness/checking_learner.sh")},
                         {{QStringLiteral("KELMORA_TEST_LEARNER_STATUS"), QString::fromLatin1(status)}});
        EXPECT_EQ(run.exitCode, QByteArray(status).toInt()) << run.errors.toStdString();
    }
    // Only folders are counted, since application-data.json itself still lies here. The check
    // follows both runs, so the one ending with 3 must have cleaned up too.
    EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        << "a learner's run keeps no folder";
}

TEST(E2EHarnessScriptUsage, RefusesAScenarioIdThatIsNoIdentifier)
{
    // QProcess passes arguments without a shell, so the script receives the quotation mark inside
    // a"b unchanged.
    QProcess harness;
    harness.start(QStringLiteral(KELMORA_SOURCE_DIR "/scripts/e2e-harness.sh"),
                  {QStringLiteral(KELMORA_PROGRAM_PATH), QStringLiteral("--scenario=a\"b")});
    ASSERT_TRUE(harness.waitForFinished(10000));
    EXPECT_EQ(harness.exitCode(), 2);
}

} // namespace
} // namespace kelmora::test
