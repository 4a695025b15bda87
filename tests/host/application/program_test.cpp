#include "app/core/state/application_data_writer.h"
#include "tests/support/generated_data_file.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/startup_log.h"
#include "tests/support/stored_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

using namespace kelmora::test;

// The real program, offscreen, with every folder it may write to inside a temporary home and
// its diagnostics channel logging each answered call.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("current")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("kelmora.host.diagnostics.debug=true;kelmora.startup.debug=true"));
        environment.insert(QStringLiteral("HOME"), home.path());
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.filePath(QStringLiteral("current")));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    // Waits (up to a limit, never a fixed time) until the program has written `line` to its
    // error output.
    bool waitForLine(const QByteArray& line)
    {
        return QTest::qWaitFor(
                   [&] {
                       output += program.readAllStandardError();
                       return output.contains(line) || program.state() == QProcess::NotRunning;
                   },
                   30000)
            && output.contains(line);
    }

    QString dataFile() const { return home.filePath(QStringLiteral("XDG_DATA_HOME/Kelmora/application-data.json")); }

    void writeDataFile(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dataFile()).path()));
        QFile file(dataFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray dataFileBytes() const
    {
        QFile file(dataFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QProcess program;
    QByteArray output;
};

TEST_F(ProgramTest, ComesUpAndAnswersTheLibrarysFirstDiagnosticsCall)
{
    // Repeated and empty switch values, which must never make the program touch the current folder.
    program.start(QStringLiteral(KELMORA_PROGRAM_PATH),
                  {QStringLiteral("--e2e-accessibility-bridge"), QStringLiteral("--persistent-data-mode="),
                   QStringLiteral("--persistent-data-mode="), QStringLiteral("--capture-current-control=")});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    EXPECT_TRUE(waitForLine("kelmora.host.diagnostics: windowPresentationMode answered")) << output.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("current"))).isEmpty());
}

TEST_F(ProgramTest, StartsWithEveryServiceOnAnEmptyAndOnALargeDataFile)
{
    for (const qsizetype turns : {0, 5000}) {
        SCOPED_TRACE(turns);
        if (turns > 0)
            writeDataFile(dataFileWithTurns(int(turns)));
        output.clear();
        program.start(QStringLiteral(KELMORA_PROGRAM_PATH), {});
        ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
        EXPECT_TRUE(waitForLine("kelmora.startup: first frame painted")) << output.toStdString();
        EXPECT_TRUE(output.contains("kelmora.startup: application data loaded"));
        EXPECT_TRUE(output.contains("persistentDataMode answered"));
        EXPECT_FALSE(output.contains("could not start")) << output.toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(10000);
    }
}

// The screen a restart asked for is shown first; it is taken out of the file beside it, and the file
// then holds exactly what the program writes for the same state without it.
TEST_F(ProgramTest, AStartReturningToAConversationShowsItFirstAndTakesItFromTheFileByteForByte)
{
    loadAppSharedEnglishTexts();
    const ApplicationState stored = storedHistoryState({.tutors = 2, .turnsEach = 150, .returnsToConversation = true});
    writeDataFile(applicationDataBytes(stored));
    const QByteArray taken = applicationDataBytes(stored.copyWith({.clearReturnScreenId = true}));

    program.start(QStringLiteral(KELMORA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    ASSERT_TRUE(waitForLine(firstFramePaintedLine)) << output.toStdString();
    // Until the voice catalogue has answered, the dialect's voices are not known to be installed:
    // under load the first frame can still be the dialect's set-up.
    EXPECT_TRUE(waitForLine("kelmora.startup: destination conversation")) << output.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dataFileBytes() == taken; }, 30000));
}

TEST_F(ProgramTest, ADamagedDataFileIsTheStartsFailureAndStaysAsItWas)
{
    const QByteArray damaged = R"({"version":5,"conversations":[]})";
    writeDataFile(damaged);
    program.start(QStringLiteral(KELMORA_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    EXPECT_TRUE(waitForLine("Kelmora could not start: $.conversations must be an object")) << output.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_FALSE(output.contains("application data loaded"));
    EXPECT_EQ(dataFileBytes(), damaged);
}

} // namespace
} // namespace kelmora::host
