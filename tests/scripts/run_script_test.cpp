#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kelmora {
namespace {

// `make run` on a machine without a desktop: the real program through scripts/run.sh, with no
// display and no runtime folder, stopped the way a learner stops it, with Ctrl+C.
class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelmora.host.diagnostics.debug=true"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
        script.setProcessEnvironment(environment);
        // Its own process group, as a terminal's foreground job: Ctrl+C signals the whole group.
        script.setChildProcessModifier([] { ::setpgid(0, 0); });
    }

    void TearDown() override
    {
        if (script.state() != QProcess::NotRunning) {
            ::kill(-pid_t(script.processId()), SIGKILL);
            script.waitForFinished(10000);
        }
    }

    // Waits (up to a limit, never a fixed time) until `line` is in the error output.
    bool waitForLine(const QByteArray& line)
    {
        return QTest::qWaitFor(
                   [&] {
                       output += script.readAllStandardError();
                       return output.contains(line) || script.state() == QProcess::NotRunning;
                   },
                   30000)
            && output.contains(line);
    }

    QTemporaryDir home;
    QTemporaryDir temporary;
    QProcess script;
    QByteArray output;
};

TEST_F(RunScriptTest, StartsXvfbSaysWhereAndHowToStopAndEndsQuietlyOnCtrlC)
{
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(KELMORA_SOURCE_DIR "/scripts/run.sh"), QStringLiteral(KELMORA_PROGRAM_PATH)});
    ASSERT_TRUE(script.waitForStarted(10000)) << script.errorString().toStdString();

    ASSERT_TRUE(waitForLine("kelmora.host.diagnostics: windowPresentationMode answered")) << output.toStdString();
    const QRegularExpressionMatch display
        = QRegularExpression(QStringLiteral("started Xvfb on display :(\\d+)")).match(QString::fromUtf8(output));
    ASSERT_TRUE(display.hasMatch()) << output.toStdString();
    EXPECT_TRUE(output.contains("Ctrl+C")) << output.toStdString();
    EXPECT_FALSE(output.contains("XDG_RUNTIME_DIR")) << output.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + display.captured(1)));

    const pid_t group = pid_t(script.processId());
    ASSERT_EQ(::kill(-group, SIGINT), 0);
    ASSERT_TRUE(script.waitForFinished(30000));

    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 0) << (output + script.readAllStandardError()).toStdString();
    // Nothing of the run is left: neither Xvfb nor the program, nor the runtime folder.
    EXPECT_EQ(::kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
} // namespace kelmora
