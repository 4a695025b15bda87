#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

// The real program, offscreen, with every folder it may write to inside a temporary home and
// its diagnostics channel logging each answered call.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("current")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelmora.host.diagnostics.debug=true"));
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

} // namespace
} // namespace kelmora::host
