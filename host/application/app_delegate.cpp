#include "host/application/app_delegate.h"

#include "host/app_version/app_version_bridge.h"
#include "host/audio_permissions/audio_permissions_bridge.h"
#include "host/device_identifier/device_identifier_bridge.h"
#include "host/diagnostics/diagnostics_channel.h"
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
    : commandLine_(std::move(commandLine))
    , services_(std::move(services))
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
    // No end-to-end setup boundary exists in this build, so every run is an ordinary one.
    const bool hasControlledSetupBoundary = false;
    windowPresentationMode_ = MainWindowPresentation::resolveMode(commandLine_, hasControlledSetupBoundary);
    diagnostics_ = std::make_unique<DiagnosticsChannel>(messenger, commandLine_, windowPresentationMode_,
                                                        services_.accessibilityHooks);
    // The file-driven capture control, when it exists, is created here and installed on
    // diagnostics_->channel().
}

void AppDelegate::installProductBridges(engine::Messenger& messenger)
{
    if (productBridgesInstalled_)
        return;
    productBridgesInstalled_ = true;

    // Ordinary run, in this order. An end-to-end run replaces the first three places with
    // its scripted twins once the end-to-end boundary exists.
    audioPermissions_ = std::make_unique<AudioPermissionsBridge>(
        messenger, services_.audioPermissions, services_.settingsPanes, services_.applicationRestarter);
    microphone_ = MicrophoneBridge::create(messenger,
                                           MicrophoneBridge::Services{
                                               .capture = services_.audioCapture,
                                               .permissions = services_.audioPermissions,
                                               .lease = audioInputLease_,
                                               .clock = services_.clock,
                                           });
    speechRecognition_ = SpeechRecognitionBridge::create(messenger,
                                                         SpeechRecognitionBridge::Services{
                                                             .capture = services_.audioCapture,
                                                             .recognizer = services_.speechRecognizer,
                                                             .permissions = services_.audioPermissions,
                                                             .lease = audioInputLease_,
                                                             .clock = services_.clock,
                                                         },
                                                         SpeechRecognitionHooks{});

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
    systemVoiceCatalog_
        = std::make_unique<SystemVoiceCatalogBridge>(messenger, services_.voiceCatalog, services_.clock, commandLine_);
}

void AppDelegate::applicationDidFinishLaunching(QWidget& window, engine::Messenger& messenger)
{
    installDiagnosticsHandler(messenger);
    window.show();
    // Fitted again once shown: only then may the window system's frame be known.
    MainWindowPresentation::configure(window, windowPresentationMode_);
}

} // namespace kelmora::host
