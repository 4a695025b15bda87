#pragma once

#include <QLatin1StringView>

// Every channel between the host and the library, with the method and event names both sides use,
// so that neither side keeps a string in step with the other by hand.
namespace kelmora::channels {

using Name = QLatin1StringView;

namespace diagnostics {
inline constexpr Name channel{"kelmora/diagnostics"};
inline constexpr Name e2eAccessibilityMode{"e2eAccessibilityMode"};
inline constexpr Name windowPresentationMode{"windowPresentationMode"};
inline constexpr Name persistentDataMode{"persistentDataMode"};
inline constexpr Name launchDebug{"launchDebug"};
inline constexpr Name captureCurrentReady{"captureCurrentReady"};
inline constexpr Name captureCurrentBridgeReady{"captureCurrentBridgeReady"};
// Called by the host on the library.
inline constexpr Name captureCurrent{"captureCurrent"};
} // namespace diagnostics

namespace audio_permissions {
inline constexpr Name channel{"kelmora/audio_permissions"};
inline constexpr Name ensureMicrophoneAuthorized{"ensureMicrophoneAuthorized"};
inline constexpr Name ensureSpeechRecognitionAuthorized{"ensureSpeechRecognitionAuthorized"};
inline constexpr Name microphonePermissionStatus{"microphonePermissionStatus"};
inline constexpr Name speechRecognitionPermissionStatus{"speechRecognitionPermissionStatus"};
inline constexpr Name openMicrophoneSettings{"openMicrophoneSettings"};
inline constexpr Name openSpeechRecognitionSettings{"openSpeechRecognitionSettings"};
inline constexpr Name openDictationSettings{"openDictationSettings"};
inline constexpr Name openSoundInputSettings{"openSoundInputSettings"};
inline constexpr Name restartApplication{"restartApplication"};
} // namespace audio_permissions

namespace microphone {
inline constexpr Name channel{"kelmora/microphone"};
inline constexpr Name levels{"kelmora/microphone/levels"};
inline constexpr Name start{"start"};
inline constexpr Name stop{"stop"};
} // namespace microphone

namespace speech_recognition {
inline constexpr Name channel{"kelmora/speech_recognition"};
inline constexpr Name updates{"kelmora/speech_recognition/updates"};
inline constexpr Name start{"start"};
inline constexpr Name stop{"stop"};
inline constexpr Name cancel{"cancel"};
} // namespace speech_recognition

namespace speech_synthesis {
inline constexpr Name channel{"kelmora/speech_synthesis"};
inline constexpr Name speak{"speak"};
inline constexpr Name preview{"preview"};
inline constexpr Name stop{"stop"};
inline constexpr Name prepareVoice{"prepareVoice"};
inline constexpr Name mark{"mark"};
// Called by the host on the library.
inline constexpr Name voicePreviewFinished{"voicePreviewFinished"};
} // namespace speech_synthesis

namespace system_voice_catalog {
inline constexpr Name channel{"kelmora/system_voice_catalog"};
inline constexpr Name changes{"kelmora/system_voice_catalog/changes"};
inline constexpr Name loadInstalledVoices{"loadInstalledVoices"};
inline constexpr Name refreshInstalledVoices{"refreshInstalledVoices"};
inline constexpr Name isCatalogDiagnosticEnabled{"isCatalogDiagnosticEnabled"};
inline constexpr Name recordVoiceHandoffDiagnostic{"recordVoiceHandoffDiagnostic"};
inline constexpr Name recordVoiceSelectionDiagnostic{"recordVoiceSelectionDiagnostic"};
inline constexpr Name openDownloadSettings{"openDownloadSettings"};
// Events of the changes channel.
inline constexpr Name didBecomeActive{"didBecomeActive"};
inline constexpr Name availableVoicesDidChange{"availableVoicesDidChange"};
} // namespace system_voice_catalog

namespace device_identifier {
inline constexpr Name channel{"kelmora/device_identifier"};
inline constexpr Name deviceIdentifierHash{"deviceIdentifierHash"};
} // namespace device_identifier

namespace app_version {
inline constexpr Name channel{"kelmora/app_version"};
inline constexpr Name appVersion{"appVersion"};
} // namespace app_version

namespace ui_language {
inline constexpr Name channel{"kelmora/ui_language"};
inline constexpr Name systemLanguages{"systemLanguages"};
inline constexpr Name preferredLanguages{"preferredLanguages"};
inline constexpr Name savePreferredLanguage{"savePreferredLanguage"};
} // namespace ui_language

} // namespace kelmora::channels
