#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace kelmora::host {

// One scenario of an automated end-to-end run, named on the command line by its kebab-case
// raw value.
enum class SetupE2EProfile {
    microphonePermissionDenied,
    microphonePermissionRevokedAfterStartup,
    microphoneDeviceUnavailable,
    microphoneDeviceUnavailableOnce,
    microphoneInputBusy,
    microphoneInputBusyOnce,
    microphoneNativeError,
    microphoneSignal,
    microphoneNoSignal,
    microphoneTooQuiet,
    speechMicrophonePermissionDenied,
    speechPermissionDenied,
    speechRecognizerUnavailable,
    speechNativeError,
    speechConfigurationAssets,
    speechConfigurationDictation,
    speechNoSpeech,
    speechTransientConflict,
    speechTransientConflictTwice,
    speechTransientInvalidated,
    speechTransientInterrupted,
    speechTransientFailure,
    speechEmpty,
    speechWhitespace,
    speechConversationTranscript,
    speechConversationTranscriptDeferred,
    speechTranscriptRepair,
    speechTranscriptRepairLong,
    speechTranscriptParagraphs,
    speechTranscriptParagraphsDotless,
    speechStopNativeError,
    speechStopTransientOnce,
    speechStopTransientFour,
    speechStopTransientLiveOnce,
    speechMismatch,
    voiceCatalogExtras,
    voiceCatalogControlled,
};

// The raw values in declaration order.
inline constexpr std::array<std::string_view, 37> setupE2EProfileRawValues{
    "microphone-permission-denied",
    "microphone-permission-revoked-after-startup",
    "microphone-device-unavailable",
    "microphone-device-unavailable-once",
    "microphone-input-busy",
    "microphone-input-busy-once",
    "microphone-native-error",
    "microphone-signal",
    "microphone-no-signal",
    "microphone-too-quiet",
    "speech-microphone-permission-denied",
    "speech-permission-denied",
    "speech-recognizer-unavailable",
    "speech-native-error",
    "speech-configuration-assets",
    "speech-configuration-dictation",
    "speech-no-speech",
    "speech-transient-conflict",
    "speech-transient-conflict-twice",
    "speech-transient-invalidated",
    "speech-transient-interrupted",
    "speech-transient-failure",
    "speech-empty",
    "speech-whitespace",
    "speech-conversation-transcript",
    "speech-conversation-transcript-deferred",
    "speech-transcript-repair",
    "speech-transcript-repair-long",
    "speech-transcript-paragraphs",
    "speech-transcript-paragraphs-dotless",
    "speech-stop-native-error",
    "speech-stop-transient-once",
    "speech-stop-transient-four",
    "speech-stop-transient-live-once",
    "speech-mismatch",
    "voice-catalog-extras",
    "voice-catalog-controlled",
};
static_assert(setupE2EProfileRawValues.size() == static_cast<std::size_t>(SetupE2EProfile::voiceCatalogControlled) + 1);

QString rawValueOf(SetupE2EProfile profile);
// None for a text that names no profile (matched exactly).
std::optional<SetupE2EProfile> setupE2EProfileNamed(const QString& rawValue);

// What serves kelmora/speech_recognition in a run of the profile.
enum class SpeechChannelServer {
    // The real bridge with the boundary's start-error hook, receipt and attempt runner.
    controlledBridge,
    // The scripted speech twin.
    scriptedTwin,
    // The real bridge on live audio whose first stop attempt fails.
    liveBridgeWithForcedFailure,
};
SpeechChannelServer speechChannelServerOf(SetupE2EProfile profile);

// The transcript the profile's recognition gives.
QString scriptedTranscriptOf(SetupE2EProfile profile);

} // namespace kelmora::host
