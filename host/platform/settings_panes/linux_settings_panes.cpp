#include "host/platform/settings_panes/linux_settings_panes.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <span>

namespace kelmora::platform {

namespace {

// A desktop's program with the argument that opens the right page of it.
struct DesktopProgram {
    const char* desktop; // as named in XDG_CURRENT_DESKTOP; empty when it belongs to none
    const char* program;
    const char* argument; // empty: started without one
};

const std::array<DesktopProgram, 7> soundSettingsPrograms{{
    {"GNOME", "gnome-control-center", "sound"},
    {"KDE", "kcmshell6", "kcm_pulseaudio"},
    {"KDE", "kcmshell5", "kcm_pulseaudio"},
    {"X-Cinnamon", "cinnamon-settings", "sound"},
    {"MATE", "mate-volume-control", "--page=input"},
    {"", "pavucontrol", "--tab=4"},
    {"", "pavucontrol-qt", "--tab=4"},
}};

const std::array<DesktopProgram, 4> softwareInstallers{{
    {"GNOME", "gnome-software", ""},
    {"KDE", "plasma-discover", ""},
    {"", "synaptic-pkexec", ""},
    {"", "gpk-application", ""},
}};

// Starts the first of the programs that is installed, the running desktop's own first.
bool openFirstInstalled(const QProcessEnvironment& environment, std::span<const DesktopProgram> programs)
{
    const QStringList desktops
        = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    const QStringList searchPath
        = environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);

    std::vector<const DesktopProgram*> candidates;
    for (const auto& candidate : programs)
        candidates.push_back(&candidate);
    std::stable_partition(candidates.begin(), candidates.end(), [&desktops](const DesktopProgram* candidate) {
        return desktops.contains(QString::fromLatin1(candidate->desktop));
    });

    for (const auto* candidate : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(candidate->program), searchPath);
        if (program.isEmpty())
            continue;
        const QString argument = QString::fromLatin1(candidate->argument);
        if (QProcess::startDetached(program, argument.isEmpty() ? QStringList() : QStringList{argument},
                                    QDir::homePath()))
            return true;
    }
    return false;
}

} // namespace

LinuxSettingsPanes::LinuxSettingsPanes(QProcessEnvironment environment)
    : environment_(std::move(environment))
{
}

bool LinuxSettingsPanes::open(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::microphonePrivacy:
    case SettingsPane::soundInput:
        return openFirstInstalled(environment_, soundSettingsPrograms);
    case SettingsPane::softwareInstaller:
        return openFirstInstalled(environment_, softwareInstallers);
    case SettingsPane::speechRecognitionPrivacy:
    case SettingsPane::dictation:
        break;
    }
    return false;
}

} // namespace kelmora::platform
