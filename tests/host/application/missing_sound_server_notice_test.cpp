#include "host/application/missing_sound_server_notice.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

// Run by the test below in a child process whose sound server cannot be reached: asks for the
// sound devices as the speech output and the microphone do, and Qt warns once more as after a
// lost connection. The test programs install the notice as the program does.
TEST(MissingSoundServerChild, DISABLED_AsksForTheSoundDevices)
{
    EXPECT_TRUE(QMediaDevices::defaultAudioOutput().isNull());
    EXPECT_TRUE(QMediaDevices::defaultAudioInput().isNull());
    qWarning("PulseAudioService: pa_context_connect() failed");
    qWarning("Another warning");
}

TEST(MissingSoundServerNotice, SaysOnceWhatItMeansAndPassesEveryOtherMessageOn)
{
    const QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + folder.filePath("no-server"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=MissingSoundServerChild.DISABLED_AsksForTheSoundDevices")});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << errors.toStdString();

    EXPECT_EQ(errors.count(missingSoundServerNotice), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains(u"pa_context_connect")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(u"Another warning")) << errors.toStdString();
}

} // namespace
} // namespace kelmora::host
