/*
 * Checks which settings program is started for a pane, and with which arguments, by letting real
 * child processes run. Small shell scripts take the place of the desktop programs, and each writes
 * its own name and arguments to one shared record file. A test installs scripts, opens a pane for
 * a chosen desktop name and then waits for the record. A test that starts two programs has to
 * remove the record in between, or the wait would end at once on the old text.
 */
#include "host/platform/settings_panes/linux_settings_panes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::platform {
namespace {

// A folder standing in for PATH, holding settings programs that record how they were started.
class LinuxSettingsPanesTest : public ::testing::Test {
protected:
    void installProgram(const char* name)
    {
        const QString path = bin.filePath(QString::fromLatin1(name));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // For pavucontrol started with --tab=4 the record reads "pavucontrol --tab=4". The script
        // needs nothing from PATH, because the shell is named by its full path and echo is built
        // into it.
        script.write(
            QStringLiteral("#!/bin/sh\necho \"%1 $*\" > '%2'\n").arg(QString::fromLatin1(name), record()).toUtf8());
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before any test starts it.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    LinuxSettingsPanes panes(const char* desktop = "")
    {
        // Starts out empty, so the desktop and programs of the machine running the tests do not
        // affect the choice.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), bin.path());
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromLatin1(desktop));
        return LinuxSettingsPanes(environment);
    }

    QString record() const { return output.filePath(QStringLiteral("started")); }

    // What the started program wrote, once it has run.
    QByteArray started() const
    {
        QFile file(record());
        // Waits for content and not just for the file, since the shell creates the file before
        // echo writes to it.
        if (!QTest::qWaitFor([this] { return QFileInfo(record()).size() > 0; }, 10000))
            return "<not started>";
        file.open(QIODevice::ReadOnly);
        return file.readAll().trimmed();
    }

    QTemporaryDir bin;
    QTemporaryDir output;
};

TEST_F(LinuxSettingsPanesTest, MicrophoneAndSoundInputOpenTheSoundSettingsOfTheRunningDesktopFirst)
{
    installProgram("gnome-control-center");
    installProgram("kcmshell6");

    EXPECT_TRUE(panes("KDE").open(SettingsPane::soundInput));
    EXPECT_EQ(started(), QByteArray("kcmshell6 kcm_pulseaudio"));

    QFile::remove(record());
    // The variable is a colon-separated list, and GNOME is found in second place. Both programs
    // are still installed, so the result shows a preference and not the lack of a choice.
    EXPECT_TRUE(panes("ubuntu:GNOME").open(SettingsPane::microphonePrivacy));
    EXPECT_EQ(started(), QByteArray("gnome-control-center sound"));
}

TEST_F(LinuxSettingsPanesTest, AnotherDesktopsProgramServesWhenTheRunningOneHasNone)
{
    installProgram("pavucontrol");
    EXPECT_TRUE(panes("GNOME").open(SettingsPane::soundInput));
    EXPECT_EQ(started(), QByteArray("pavucontrol --tab=4"));
}

TEST_F(LinuxSettingsPanesTest, PanesWithoutALinuxEquivalentOrWithoutAProgramCannotBeOpened)
{
    EXPECT_FALSE(panes().open(SettingsPane::soundInput));
    installProgram("gnome-control-center");
    EXPECT_FALSE(panes("GNOME").open(SettingsPane::speechRecognitionPrivacy));
    EXPECT_FALSE(panes("GNOME").open(SettingsPane::dictation));
    EXPECT_FALSE(QFile::exists(record()));
}

TEST_F(LinuxSettingsPanesTest, TheSoftwareManagerIsTheRunningDesktopsOwnOrAnyInstalledOne)
{
    EXPECT_FALSE(panes("GNOME").open(SettingsPane::softwareInstaller)) << "none installed yet";
    installProgram("synaptic-pkexec");
    installProgram("plasma-discover");
    // Synaptic is installed too, so this shows that the desktop's own manager goes first.
    EXPECT_TRUE(panes("KDE").open(SettingsPane::softwareInstaller));
    EXPECT_EQ(started(), QByteArray("plasma-discover"));

    QFile::remove(record());
    installProgram("gnome-software");
    EXPECT_TRUE(panes("GNOME").open(SettingsPane::softwareInstaller)) << "found at the press, installed meanwhile";
    EXPECT_EQ(started(), QByteArray("gnome-software"));
}

} // namespace
} // namespace kelmora::platform
