#include "host/platform/platform_services.h"

#include "host/platform/accessibility/qt_accessibility_hooks.h"
#include "host/platform/application_info/build_application_info.h"
#include "host/platform/application_restarter/linux_application_restarter.h"
#include "host/platform/audio_capture/linux_audio_capture.h"
#include "host/platform/audio_capture/wav_file_audio_capture.h"
#include "host/platform/audio_permissions/linux_audio_permissions.h"
#include "host/platform/platform_identifier/linux_machine_id_source.h"
#include "host/platform/settings_panes/linux_settings_panes.h"
#include "host/platform/speech_recognizer/pocketsphinx_speech_recognizer.h"
#include "host/platform/speech_synthesis/linux_speech_synthesizer.h"
#include "host/platform/user_defaults/linux_user_defaults.h"
#include "host/platform/voice_catalog/linux_voice_catalog.h"

#include <QtGlobal>

namespace kelmora::platform {

namespace {

// The microphone, or the WAV file the environment names in its place.
std::shared_ptr<AudioCapture> audioCapture()
{
    const QString inputFile = qEnvironmentVariable(WavFileAudioCapture::environmentVariable);
    if (!inputFile.isEmpty())
        return std::make_shared<WavFileAudioCapture>(inputFile);
    return std::make_shared<LinuxAudioCapture>();
}

} // namespace

PlatformServices linuxPlatformServices()
{
    const auto speechEngines = std::make_shared<LinuxSpeechEngines>();
    const auto settingsPanes = std::make_shared<LinuxSettingsPanes>();
    return PlatformServices{
        .audioPermissions = std::make_shared<LinuxAudioPermissions>(),
        .settingsPanes = settingsPanes,
        .applicationRestarter = std::make_shared<LinuxApplicationRestarter>(),
        .platformIdentifier = std::make_shared<LinuxMachineIdSource>(),
        .applicationInfo = std::make_shared<BuildApplicationInfo>(),
        .userDefaults = std::make_shared<LinuxUserDefaults>(),
        .accessibilityHooks = std::make_shared<QtAccessibilityHooks>(),
        .clock = std::make_shared<SystemClock>(),
        .audioCapture = audioCapture(),
        .speechRecognizer
        = std::make_shared<PocketsphinxSpeechRecognizer>(PocketsphinxSpeechRecognizer::debianEnglishModelFolder()),
        .makeSpeechSynthesizer = linuxSpeechSynthesizerFactory(speechEngines),
        .voiceCatalog = std::make_shared<LinuxVoiceCatalog>(speechEngines, settingsPanes),
    };
}

} // namespace kelmora::platform
