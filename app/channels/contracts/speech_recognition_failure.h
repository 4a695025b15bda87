#pragma once

#include "base/enum_names.h"

#include <QString>

#include <optional>

namespace kelmora {

enum class SpeechRecognitionFailureKind { unknown, transient, noSpeech, conflict, configuration };

template<>
struct EnumNames<SpeechRecognitionFailureKind> {
    static constexpr std::string_view type = "SpeechRecognitionFailureKind";
    static constexpr std::array<std::string_view, 5> members{"unknown", "transient", "noSpeech", "conflict",
                                                             "configuration"};
};

// One classified failure of speech recognition.
struct SpeechRecognitionFailure {
    // Empty when unknown.
    QString domain{};
    // 0 when unknown.
    qint64 code = 0;
    // The step that failed: "start", "stop", "cancel", or a caller's own word.
    QString stage{};
    SpeechRecognitionFailureKind kind = SpeechRecognitionFailureKind::unknown;
    std::optional<QString> reason{};

    // Classifies a host or library failure code for diagnostics and the screens' decisions:
    // time-outs are transient, "speech_native_error.<domain>.<number>" goes by the native
    // domain and number, anything else is unknown.
    static SpeechRecognitionFailure fromNativeCode(const QString& code, const QString& stage);

    bool operator==(const SpeechRecognitionFailure&) const = default;
};

} // namespace kelmora
