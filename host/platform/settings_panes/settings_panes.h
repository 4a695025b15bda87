#pragma once

namespace kelmora::platform {

// The places in the system settings where the learner grants what speech input needs.
enum class SettingsPane { microphonePrivacy, speechRecognitionPrivacy, dictation, soundInput };

// Opens a pane of the system settings.
class SettingsPanes {
public:
    virtual ~SettingsPanes() = default;

    // True once the pane (or the closest page the desktop has) is being opened; false when the
    // system has no such place or refuses to open it. Does not wait for the settings window.
    virtual bool open(SettingsPane pane) = 0;
};

} // namespace kelmora::platform
