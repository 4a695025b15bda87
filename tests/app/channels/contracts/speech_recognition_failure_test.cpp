/*
 * Checks how a native error code text is split into domain, number and reason and sorted into a
 * failure kind. Each table row pairs a code with the complete failure expected from it, and one
 * parameterised test compares them. The kind decides what a failure means to the caller, so the
 * table also covers unknown and malformed codes, which must still give a value and not an
 * exception.
 */
#include "app/channels/contracts/speech_recognition_failure.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Kind = SpeechRecognitionFailureKind;

struct NativeCodeCase {
    const char* code;
    SpeechRecognitionFailure expected;
};

// GoogleTest finds this overload by the argument's type and prints the code when a row fails.
void PrintTo(const NativeCodeCase& testCase, std::ostream* out)
{
    *out << testCase.code;
}

// The stage is always "stop" here because the parameterised test passes that same stage to
// fromNativeCode.
SpeechRecognitionFailure failure(const char* domain, qint64 code, Kind kind, std::optional<QString> reason = {})
{
    return {.domain = QString::fromUtf8(domain),
            .code = code,
            .stage = QStringLiteral("stop"),
            .kind = kind,
            .reason = std::move(reason)};
}

class FromNativeCodeTest : public ::testing::TestWithParam<NativeCodeCase> { };

TEST_P(FromNativeCodeTest, ClassifiesTheCode)
{
    EXPECT_EQ(SpeechRecognitionFailure::fromNativeCode(QString::fromUtf8(GetParam().code), QStringLiteral("stop")),
              GetParam().expected);
}

// The kind depends on domain and number together: 203 is transient under kAFAssistantErrorDomain
// but unknown under kLSRErrorDomain, and 102 is configuration under kLSRErrorDomain but unknown
// under the other. A number that is missing, not numeric or followed by a further part becomes 0
// with the domain kept, so "kAFAssistantErrorDomain.1110.1" is unknown and not noSpeech. For a
// timeout the prefix serves as the domain and the part after the dot as the reason. Codes of other
// shapes leave the domain empty.
INSTANTIATE_TEST_SUITE_P(
    Codes, FromNativeCodeTest,
    ::testing::Values(
        NativeCodeCase{"speech_native_error.kLSRErrorDomain.102", failure("kLSRErrorDomain", 102, Kind::configuration)},
        NativeCodeCase{"speech_native_error.kLSRErrorDomain.201", failure("kLSRErrorDomain", 201, Kind::configuration)},
        NativeCodeCase{"speech_native_error.kLSRErrorDomain.203", failure("kLSRErrorDomain", 203, Kind::unknown)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.1110",
                       failure("kAFAssistantErrorDomain", 1110, Kind::noSpeech)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.1100",
                       failure("kAFAssistantErrorDomain", 1100, Kind::conflict)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.203",
                       failure("kAFAssistantErrorDomain", 203, Kind::transient)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.1101",
                       failure("kAFAssistantErrorDomain", 1101, Kind::transient)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.1107",
                       failure("kAFAssistantErrorDomain", 1107, Kind::transient)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.102",
                       failure("kAFAssistantErrorDomain", 102, Kind::unknown)},
        NativeCodeCase{"speech_native_error.kelmoraRetry.1",
                       failure("kelmoraRetry", 1, Kind::transient, QStringLiteral("retry_attempt_ceiling"))},
        NativeCodeCase{"speech_native_error.kelmoraRetry.2", failure("kelmoraRetry", 2, Kind::unknown)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.x",
                       failure("kAFAssistantErrorDomain", 0, Kind::unknown)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain.1110.1",
                       failure("kAFAssistantErrorDomain", 0, Kind::unknown)},
        NativeCodeCase{"speech_native_error.kAFAssistantErrorDomain",
                       failure("kAFAssistantErrorDomain", 0, Kind::unknown)},
        NativeCodeCase{"speech_native_error.", failure("", 0, Kind::unknown)},
        NativeCodeCase{"speech_recognition_cancelled", failure("", 0, Kind::unknown)},
        NativeCodeCase{"audio_input_busy", failure("", 0, Kind::unknown)},
        NativeCodeCase{"speech_recognition_timeout.tts_handoff",
                       failure("speech_recognition_timeout", 0, Kind::transient, QStringLiteral("tts_handoff"))},
        NativeCodeCase{"speech_recognition_timeout.recognizer_stop",
                       failure("speech_recognition_timeout", 0, Kind::transient, QStringLiteral("recognizer_stop"))}));

// The code "x" cannot be parsed, which shows that the stage comes from the caller and does not
// depend on the code.
TEST(SpeechRecognitionFailure, KeepsTheCallersStage)
{
    EXPECT_EQ(SpeechRecognitionFailure::fromNativeCode(QStringLiteral("x"), QStringLiteral("profile_start")).stage,
              QStringLiteral("profile_start"));
}

} // namespace
} // namespace kelmora::test
