#pragma once

namespace kelmora::platform {

// The places of the desktop the learner is sent to: where speech input is granted and set up,
// and the software manager that installs further voices.
enum class SettingsPane { microphonePrivacy, speechRecognitionPrivacy, dictation, soundInput, softwareInstaller };

// Opens a pane of the system settings or the desktop's software manager.
class SettingsPanes {
public:
    virtual ~SettingsPanes() = default;

    // True once the pane (or the closest page the desktop has) is being opened; false when the
    // system has no such place or refuses to open it. Does not wait for the settings window.
    virtual bool open(SettingsPane pane) = 0;
};

} // namespace kelmora::platform
