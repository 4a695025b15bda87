#include "host/platform/settings_panes/linux_settings_panes.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace kelmora::platform {

namespace {

// A desktop's sound settings program with the argument that opens its input page.
struct SoundSettingsProgram {
    const char* desktop; // as named in XDG_CURRENT_DESKTOP; empty when it belongs to none
    const char* program;
    const char* argument;
};

const std::array<SoundSettingsProgram, 7> soundSettingsPrograms{{
    {"GNOME", "gnome-control-center", "sound"},
    {"KDE", "kcmshell6", "kcm_pulseaudio"},
    {"KDE", "kcmshell5", "kcm_pulseaudio"},
    {"X-Cinnamon", "cinnamon-settings", "sound"},
    {"MATE", "mate-volume-control", "--page=input"},
    {"", "pavucontrol", "--tab=4"},
    {"", "pavucontrol-qt", "--tab=4"},
}};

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
        return openSoundSettings();
    case SettingsPane::speechRecognitionPrivacy:
    case SettingsPane::dictation:
        break;
    }
    return false;
}

bool LinuxSettingsPanes::openSoundSettings()
{
    const QStringList desktops
        = environment_.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    const QStringList searchPath
        = environment_.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);

    // The running desktop's own program first, then the others in the table's order.
    std::vector<const SoundSettingsProgram*> candidates;
    for (const auto& candidate : soundSettingsPrograms)
        candidates.push_back(&candidate);
    std::stable_partition(candidates.begin(), candidates.end(), [&desktops](const SoundSettingsProgram* candidate) {
        return desktops.contains(QString::fromLatin1(candidate->desktop));
    });

    for (const auto* candidate : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(candidate->program), searchPath);
        if (!program.isEmpty()
            && QProcess::startDetached(program, {QString::fromLatin1(candidate->argument)}, QDir::homePath()))
            return true;
    }
    return false;
}

} // namespace kelmora::platform
