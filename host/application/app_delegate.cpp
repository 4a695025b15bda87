#include "host/application/app_delegate.h"

#include "host/app_version/app_version_bridge.h"
#include "host/audio_permissions/audio_permissions_bridge.h"
#include "host/capture_control/current_capture_control.h"
#include "host/device_identifier/device_identifier_bridge.h"
#include "host/diagnostics/diagnostics_channel.h"
#include "host/e2e_setup_boundary/launch_debug_file.h"
#include "host/e2e_setup_boundary/scripted_audio_twins.h"
#include "host/e2e_setup_boundary/setup_e2e_boundary_adapter.h"
#include "host/microphone/audio_input_lease.h"
#include "host/microphone/microphone_bridge.h"
#include "host/speech_recognition/speech_recognition_bridge.h"
#include "host/speech_synthesis/silent_voice_warmer.h"
#include "host/speech_synthesis/speech_synthesis_bridge.h"
#include "host/system_voice_catalog/system_voice_catalog_bridge.h"
#include "host/ui_language/ui_language_bridge.h"

#include <QGuiApplication>
#include <QWidget>

namespace kelmora::host {

AppDelegate::AppDelegate(CommandLine commandLine, platform::PlatformServices services)
    : AppDelegate(std::move(commandLine), services, SetupE2EDebugState::inSupportFolder(services.clock))
{
}

AppDelegate::AppDelegate(CommandLine commandLine, platform::PlatformServices services, SetupE2EDebugState debugState)
    : commandLine_(std::move(commandLine))
    , services_(std::move(services))
    , debugState_(std::make_shared<SetupE2EDebugState>(std::move(debugState)))
    , audioInputLease_(std::make_shared<AudioInputLease>())
{
    QGuiApplication::setQuitOnLastWindowClosed(true); // closing the main window quits
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::installDiagnosticsHandler(engine::Messenger& messenger)
{
    if (diagnostics_)
        return;
    installProductBridges(messenger);
    windowPresentationMode_ = MainWindowPresentation::resolveMode(commandLine_, controlledSetupBoundary_ != nullptr);
    diagnostics_ = std::make_unique<DiagnosticsChannel>(
        messenger, commandLine_, windowPresentationMode_, services_.accessibilityHooks,
        controlledSetupBoundary_ && controlledSetupBoundary_->inheritsAccessibilityBridge());
    diagnostics_->setLaunchDebug(readLaunchDebugFile(commandLine_));
    currentCaptureControl_ = CurrentCaptureControl::fromCommandLine(commandLine_, services_.clock);
    if (currentCaptureControl_) {
        diagnostics_->setCaptureControl(currentCaptureControl_);
        currentCaptureControl_->install(diagnostics_->channel());
    }
}

void AppDelegate::installProductBridges(engine::Messenger& messenger)
{
    if (productBridgesInstalled_)
        return;
    productBridgesInstalled_ = true;

    // Start-up, before the event loop: the pending recovery is taken here once.
    controlledSetupBoundary_ = SetupE2EBoundaryAdapter::fromCommandLine(commandLine_, *debugState_, services_.clock);
    if (!controlledSetupBoundary_) {
        // Ordinary run, in this order.
        audioPermissions_ = std::make_unique<AudioPermissionsBridge>(
            messenger, services_.audioPermissions, services_.settingsPanes, services_.applicationRestarter);
        microphone_ = MicrophoneBridge::create(messenger,
                                               MicrophoneBridge::Services{
                                                   .capture = services_.audioCapture,
                                                   .permissions = services_.audioPermissions,
                                                   .lease = audioInputLease_,
                                                   .clock = services_.clock,
                                               });
        installSpeechRecognitionBridge(messenger, SpeechRecognitionHooks{});
    } else {
        // End-to-end run: the scripted twins, and speech recognition by profile.
        audioPermissionsTwin_
            = std::make_unique<ScriptedAudioPermissionsTwin>(messenger,
                                                             ScriptedAudioPermissionsTwin::Parts{
                                                                 .adapter = controlledSetupBoundary_,
                                                                 .settingsPanes = services_.settingsPanes,
                                                                 .restarter = services_.applicationRestarter,
                                                                 .debugState = debugState_,
                                                                 .commandLine = commandLine_,
                                                             });
        microphoneTwin_ = std::make_unique<ScriptedMicrophoneTwin>(messenger, controlledSetupBoundary_);
        if (speechChannelServerOf(controlledSetupBoundary_->profile()) == SpeechChannelServer::scriptedTwin)
            speechRecognitionTwin_
                = std::make_unique<ScriptedSpeechRecognitionTwin>(messenger, controlledSetupBoundary_);
        else
            installSpeechRecognitionBridge(messenger, controlledSetupBoundary_->speechRecognitionHooks());
    }

    // Both runs, in this order.
    speechSynthesis_ = std::make_unique<SpeechSynthesisBridge>(
        messenger,
        SpeechSynthesisBridgeParts{
            .makeSynthesizer = services_.makeSpeechSynthesizer,
            .voices = services_.voiceCatalog,
            .trace = SpeechSynthesisTrace::production(services_.clock),
            .voiceWarmer = std::make_shared<SilentVoiceWarmer>(services_.makeSpeechSynthesizer, services_.clock),
            .clock = services_.clock,
        });
    deviceIdentifier_ = std::make_unique<DeviceIdentifierBridge>(messenger, services_.platformIdentifier);
    appVersion_ = std::make_unique<AppVersionBridge>(messenger, services_.applicationInfo);
    uiLanguage_ = std::make_unique<UiLanguageBridge>(messenger, services_.userDefaults);
    std::shared_ptr<platform::VoiceCatalog> catalog = controlledSetupBoundary_
        ? controlledSetupBoundary_->voiceCatalog(services_.voiceCatalog)
        : services_.voiceCatalog;
    systemVoiceCatalog_
        = std::make_unique<SystemVoiceCatalogBridge>(messenger, std::move(catalog), services_.clock, commandLine_);
}

void AppDelegate::installSpeechRecognitionBridge(engine::Messenger& messenger, SpeechRecognitionHooks hooks)
{
    speechRecognition_ = SpeechRecognitionBridge::create(messenger,
                                                         SpeechRecognitionBridge::Services{
                                                             .capture = services_.audioCapture,
                                                             .recognizer = services_.speechRecognizer,
                                                             .permissions = services_.audioPermissions,
                                                             .lease = audioInputLease_,
                                                             .clock = services_.clock,
                                                         },
                                                         std::move(hooks));
}

void AppDelegate::applicationDidFinishLaunching(QWidget& window, engine::Messenger& messenger)
{
    installDiagnosticsHandler(messenger);
    // A start in the foreground asks for the keyboard focus, which a bare X server gives only when
    // asked; in the background the window manager is asked not to focus the window when it maps.
    const bool background = commandLine_.contains(switches::presentationBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating, background);
    window.show();
    if (!background)
        window.activateWindow();
    // Fitted again once shown: only then may the window system's frame be known.
    MainWindowPresentation::configure(window, windowPresentationMode_);
}

} // namespace kelmora::host
