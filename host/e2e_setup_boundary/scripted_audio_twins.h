#pragma once

#include "engine/channel_names.h"
#include "engine/host_event_channel.h"
#include "engine/host_method_channel.h"
#include "host/application/command_line.h"
#include "host/e2e_setup_boundary/setup_e2e_boundary_adapter.h"
#include "host/e2e_setup_boundary/setup_e2e_debug_state.h"
#include "host/platform/application_restarter/application_restarter.h"
#include "host/platform/settings_panes/settings_panes.h"

#include <memory>

namespace kelmora::host {

// The twin of kelmora/audio_permissions in an automated run: the profile's permission answers,
// no settings pane for the two permissions, and a relaunch that carries the profile over in the
// debug state.
class ScriptedAudioPermissionsTwin {
public:
    struct Parts {
        std::weak_ptr<SetupE2EBoundaryAdapter> adapter;
        std::shared_ptr<platform::SettingsPanes> settingsPanes;
        std::shared_ptr<platform::ApplicationRestarter> restarter;
        std::shared_ptr<SetupE2EDebugState> debugState;
        CommandLine commandLine;
    };

    ScriptedAudioPermissionsTwin(engine::Messenger& messenger, Parts parts);

private:
    void handle(const engine::MethodCall& call, engine::MethodReply reply);
    void restartApplication(engine::MethodReply reply);

    Parts parts_;
    engine::HostMethodChannel channel_;
};

// The twin of kelmora/microphone and kelmora/microphone/levels: starts fail with the profile's
// code or answer null and send one reading.
class ScriptedMicrophoneTwin {
public:
    ScriptedMicrophoneTwin(engine::Messenger& messenger, const std::shared_ptr<SetupE2EBoundaryAdapter>& adapter);

private:
    std::weak_ptr<SetupE2EBoundaryAdapter> adapter_;
    engine::HostEventChannel levels_;
    engine::HostMethodChannel channel_;
};

// The twin of kelmora/speech_recognition and its updates: starts answer null and send one
// update with the profile's transcript; stops answer it, fail as scripted, or wait behind the gate.
class ScriptedSpeechRecognitionTwin {
public:
    static inline const QString noSpeechCode = QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1110");
    static inline const QString stopNativeErrorCode = QStringLiteral("speech_native_error.controlled.stop");

    ScriptedSpeechRecognitionTwin(engine::Messenger& messenger,
                                  const std::shared_ptr<SetupE2EBoundaryAdapter>& adapter);

private:
    std::weak_ptr<SetupE2EBoundaryAdapter> adapter_;
    engine::HostEventChannel updates_;
    engine::HostMethodChannel channel_;
};

} // namespace kelmora::host
