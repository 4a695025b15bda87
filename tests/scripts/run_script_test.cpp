#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace kelmora::test {
namespace {

// A process as /proc shows it, zombies included.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
    QByteArray name;
};

QList<ProcessEntry> processesWhere(const std::function<bool(const ProcessEntry&)>& wanted)
{
    QList<ProcessEntry> processes;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // not a process, or ended meanwhile
        // "pid (name) state parent group session ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 4)
            continue;
        const ProcessEntry process{.pid = pid_t(line.left(open).trimmed().toInt()),
                                   .parent = pid_t(fields[1].toInt()),
                                   .group = pid_t(fields[2].toInt()),
                                   .session = pid_t(fields[3].toInt()),
                                   .name = line.mid(open + 1, close - open - 1)};
        if (wanted(process))
            processes.append(process);
    }
    return processes;
}

QByteArrayList namesOf(const QList<ProcessEntry>& processes)
{
    QByteArrayList names;
    for (const ProcessEntry& process : processes)
        names.append(process.name);
    return names;
}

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
        // A job started in the background of a shell inherits an ignored, or a blocked, Ctrl+C;
        // a terminal's foreground job has neither.
        script.setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::signal(SIGINT, SIG_DFL);
            sigset_t interrupt;
            sigemptyset(&interrupt);
            sigaddset(&interrupt, SIGINT);
            ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
        });
    }

    void TearDown() override
    {
        if (script.state() != QProcess::NotRunning) {
            ::kill(-pid_t(script.processId()), SIGKILL);
            if (xvfbSession != 0)
                ::kill(-xvfbSession, SIGKILL);
            script.waitForFinished(10000);
        }
    }

    // Waits (up to a limit, never a fixed time, generous for a loaded machine) until `line` is in
    // the error output.
    bool waitForLine(const QByteArray& line)
    {
        return QTest::qWaitFor(
                   [&] {
                       output += script.readAllStandardError();
                       return output.contains(line) || script.state() == QProcess::NotRunning;
                   },
                   60000)
            && output.contains(line);
    }

    QTemporaryDir home;
    QTemporaryDir temporary;
    QProcess script;
    QByteArray output;
    pid_t xvfbSession = 0;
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
    EXPECT_TRUE(output.contains("To see the window: ")) << output.toStdString();
    EXPECT_FALSE(output.contains("XDG_RUNTIME_DIR")) << output.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + display.captured(1)));

    // The script's two children: the program in its group, Xvfb in a session of its own, out of
    // reach of the terminal's Ctrl+C.
    const pid_t group = pid_t(script.processId());
    const QList<ProcessEntry> children
        = processesWhere([group](const ProcessEntry& process) { return process.parent == group; });
    ASSERT_EQ(children.size(), 2) << namesOf(children).join(' ').toStdString();
    const auto xvfb = std::find_if(children.begin(), children.end(),
                                   [](const ProcessEntry& process) { return process.name == "Xvfb"; });
    ASSERT_NE(xvfb, children.end()) << namesOf(children).join(' ').toStdString();
    EXPECT_EQ(xvfb->session, xvfb->pid);
    xvfbSession = xvfb->pid;

    ASSERT_EQ(::kill(-group, SIGINT), 0);
    ASSERT_TRUE(script.waitForFinished(60000));
    output += script.readAllStandardError();

    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("X11 connection")) << "the program ended before its display: " << output.toStdString();
    // Nothing of the run is left once the script has ended: not the program, not Xvfb, nothing
    // either started, nor the run's folder.
    const QList<ProcessEntry> left = processesWhere([group, session = xvfbSession](const ProcessEntry& process) {
        return process.group == group || process.session == session;
    });
    EXPECT_TRUE(left.isEmpty()) << namesOf(left).join(' ').toStdString();
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
} // namespace kelmora::test
