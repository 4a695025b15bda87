#pragma once

#include "host/application/command_line.h"
#include "host/application/main_window_presentation.h"
#include "host/e2e_setup_boundary/setup_e2e_debug_state.h"
#include "host/platform/platform_services.h"
#include "host/speech_recognition/speech_recognition_bridge.h"

#include <memory>

class QWidget;

namespace kelmora::engine {
class Messenger;
}

namespace kelmora::host {

class AudioInputLease;
class CurrentCaptureControl;
class ScriptedAudioPermissionsTwin;
class ScriptedMicrophoneTwin;
class ScriptedSpeechRecognitionTwin;
class SetupE2EBoundaryAdapter;
class AudioPermissionsBridge;
class AppVersionBridge;
class DeviceIdentifierBridge;
class DiagnosticsChannel;
class MicrophoneBridge;
class SpeechRecognitionBridge;
class SpeechSynthesisBridge;
class SystemVoiceCatalogBridge;
class UiLanguageBridge;

// The host program's spine: installs every channel on the engine's messenger, once per process
// and before the library runs, decides the window mode and owns the bridges for the life of
// the process. Nothing installed is ever removed or replaced.
class AppDelegate {
public:
    AppDelegate(CommandLine commandLine, platform::PlatformServices services);
    // The debug state that carries an automated run over a permission-recovery relaunch is
    // given apart, so that tests keep it in their own folder.
    AppDelegate(CommandLine commandLine, platform::PlatformServices services, SetupE2EDebugState debugState);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Installs the product bridges, resolves the window mode and creates kelmora/diagnostics;
    // later calls do nothing.
    void installDiagnosticsHandler(engine::Messenger& messenger);

    // After the window is made: installs (nothing, when the window did so already), shows it and
    // fits it to its mode once more.
    void applicationDidFinishLaunching(QWidget& window, engine::Messenger& messenger);

    // The mode resolved at installation (fill until then); it never changes afterwards.
    MainWindowPresentation::Mode windowPresentationMode() const { return windowPresentationMode_; }

private:
    void installProductBridges(engine::Messenger& messenger);
    void installSpeechRecognitionBridge(engine::Messenger& messenger, SpeechRecognitionHooks hooks);

    CommandLine commandLine_;
    platform::PlatformServices services_;
    std::shared_ptr<SetupE2EDebugState> debugState_;
    // Made before the twins, which refer to it, so that it outlives them.
    std::shared_ptr<SetupE2EBoundaryAdapter> controlledSetupBoundary_;
    std::shared_ptr<CurrentCaptureControl> currentCaptureControl_;
    std::unique_ptr<DiagnosticsChannel> diagnostics_;
    bool productBridgesInstalled_ = false;
    MainWindowPresentation::Mode windowPresentationMode_ = MainWindowPresentation::Mode::fillScreen;

    // The one owner of audio input, shared by the microphone and speech recognition bridges.
    std::shared_ptr<AudioInputLease> audioInputLease_;
    std::unique_ptr<AudioPermissionsBridge> audioPermissions_;
    std::shared_ptr<MicrophoneBridge> microphone_;
    std::shared_ptr<SpeechRecognitionBridge> speechRecognition_;
    std::unique_ptr<ScriptedAudioPermissionsTwin> audioPermissionsTwin_;
    std::unique_ptr<ScriptedMicrophoneTwin> microphoneTwin_;
    std::unique_ptr<ScriptedSpeechRecognitionTwin> speechRecognitionTwin_;
    std::unique_ptr<SpeechSynthesisBridge> speechSynthesis_;
    std::unique_ptr<DeviceIdentifierBridge> deviceIdentifier_;
    std::unique_ptr<AppVersionBridge> appVersion_;
    std::unique_ptr<UiLanguageBridge> uiLanguage_;
    std::unique_ptr<SystemVoiceCatalogBridge> systemVoiceCatalog_;
};

} // namespace kelmora::host
