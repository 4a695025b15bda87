/*
 * Sorts a failure code string into a kind by its prefix. Time-out codes are settled by the prefix
 * alone, native codes are split into domain and number and looked up in a table, and everything
 * else keeps the default unknown kind.
 */
#include "app/channels/contracts/speech_recognition_failure.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace kelmora {

namespace {

const QString timeoutPrefix = QStringLiteral("speech_recognition_timeout.");
const QString nativePrefix = QStringLiteral("speech_native_error.");
const QString retryDomain = QStringLiteral("kelmoraRetry");

struct NativeKind {
    // A plain character pointer, unlike QString, lets the table be constexpr.
    const char* domain;
    qint64 number;
    SpeechRecognitionFailureKind kind;
};

// The recogniser's assets (102) or dictation (201) not set up; nothing recognised; a conflict
// with another request; passing service failures that the host replays; a replay past its
// time ceiling.
constexpr std::array<NativeKind, 8> nativeKinds{{
    {"kLSRErrorDomain", 102, SpeechRecognitionFailureKind::configuration},
    {"kLSRErrorDomain", 201, SpeechRecognitionFailureKind::configuration},
    {"kAFAssistantErrorDomain", 1110, SpeechRecognitionFailureKind::noSpeech},
    {"kAFAssistantErrorDomain", 1100, SpeechRecognitionFailureKind::conflict},
    {"kAFAssistantErrorDomain", 203, SpeechRecognitionFailureKind::transient},
    {"kAFAssistantErrorDomain", 1101, SpeechRecognitionFailureKind::transient},
    {"kAFAssistantErrorDomain", 1107, SpeechRecognitionFailureKind::transient},
    {"kelmoraRetry", 1, SpeechRecognitionFailureKind::transient},
}};

SpeechRecognitionFailureKind kindOf(const QString& domain, std::optional<qint64> number)
{
    const auto found = std::find_if(nativeKinds.begin(), nativeKinds.end(), [&](const NativeKind& entry) {
        // An absent number equals no entry, so a code without a readable number ends as unknown
        // even in a listed domain.
        return number == entry.number && domain == QLatin1StringView(entry.domain);
    });
    return found == nativeKinds.end() ? SpeechRecognitionFailureKind::unknown : found->kind;
}

} // namespace

SpeechRecognitionFailure SpeechRecognitionFailure::fromNativeCode(const QString& code, const QString& stage)
{
    if (code.startsWith(timeoutPrefix)) {
        // The text after the prefix becomes the reason, so "speech_recognition_timeout.abc" gives
        // "abc"; the domain drops the trailing dot.
        return SpeechRecognitionFailure{.domain = QStringLiteral("speech_recognition_timeout"),
                                        .code = 0,
                                        .stage = stage,
                                        .kind = SpeechRecognitionFailureKind::transient,
                                        .reason = code.mid(timeoutPrefix.size())};
    }
    if (!code.startsWith(nativePrefix))
        return SpeechRecognitionFailure{.stage = stage};

    // For example, "speech_native_error.kAFAssistantErrorDomain.1110" splits into the domain and
    // 1110, which the table maps to noSpeech.
    const QStringList parts = code.mid(nativePrefix.size()).split(u'.');
    const QString domain = parts.value(0);
    std::optional<qint64> number;
    // Exactly two parts are required. "a.b.5" after the prefix gives three, so the domain is "a",
    // the number stays absent and the kind is unknown.
    if (parts.size() == 2) {
        bool parsed = false;
        const qint64 value = parts[1].toLongLong(&parsed);
        if (parsed)
            number = value;
    }
    // The stored code falls back to 0, while the kind and reason are decided from the optional,
    // which still tells a missing number from a real 0. Only kelmoraRetry with number 1 gets a
    // reason here.
    return SpeechRecognitionFailure{
        .domain = domain,
        .code = number.value_or(0),
        .stage = stage,
        .kind = kindOf(domain, number),
        .reason
        = domain == retryDomain && number == 1 ? std::optional(QStringLiteral("retry_attempt_ceiling")) : std::nullopt,
    };
}

} // namespace kelmora
