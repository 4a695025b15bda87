#pragma once

#include "base/enum_names.h"
#include "base/json.h"

#include <optional>

namespace kelmora {

// American (position 0) and British (position 1) English; stored as "us" / "uk".
enum class EnglishDialect { us, uk };

enum class EnglishLevel { beginner, elementary, intermediate, advanced };

// Gender of a tutor's voice and of a system voice.
enum class TutorVoiceGender { female, male };

// Quality of a system voice, best first; the host's "default" quality is `basic`.
enum class VoiceQuality { premium, enhanced, basic };

enum class CorrectionKind { grammar, natural };

enum class DialectDifferenceKind { word, phrase, spelling };

// What the learner needs from the conversation now. Stored and sent by its wire word.
enum class LearnerGoal { vent, learn, sortThoughts, decide, chat };

// How a learner message was entered; stored only for `speech`.
enum class LearnerInputChannel { typed, speech };

// Which flow lost a platform permission.
enum class PermissionInterruption { microphone, speechRecognition, conversation };

// Stage of the dialect set-up flow, in flow order. Never stored.
enum class OnboardingStage { microphone, speechRecognition, femaleVoice, maleVoice, summary };

template<>
struct EnumNames<EnglishDialect> {
    static constexpr std::string_view type = "EnglishDialect";
    static constexpr std::array<std::string_view, 2> members{"us", "uk"};
};
template<>
struct EnumNames<EnglishLevel> {
    static constexpr std::string_view type = "EnglishLevel";
    static constexpr std::array<std::string_view, 4> members{"beginner", "elementary", "intermediate", "advanced"};
};
template<>
struct EnumNames<TutorVoiceGender> {
    static constexpr std::string_view type = "TutorVoiceGender";
    static constexpr std::array<std::string_view, 2> members{"female", "male"};
};
template<>
struct EnumNames<VoiceQuality> {
    static constexpr std::string_view type = "VoiceQuality";
    static constexpr std::array<std::string_view, 3> members{"premium", "enhanced", "basic"};
};
template<>
struct EnumNames<CorrectionKind> {
    static constexpr std::string_view type = "CorrectionKind";
    static constexpr std::array<std::string_view, 2> members{"grammar", "natural"};
};
template<>
struct EnumNames<DialectDifferenceKind> {
    static constexpr std::string_view type = "DialectDifferenceKind";
    static constexpr std::array<std::string_view, 3> members{"word", "phrase", "spelling"};
};
template<>
struct EnumNames<LearnerGoal> {
    static constexpr std::string_view type = "LearnerGoal";
    static constexpr std::array<std::string_view, 5> members{"vent", "learn", "sortThoughts", "decide", "chat"};
};
template<>
struct EnumNames<LearnerInputChannel> {
    static constexpr std::string_view type = "LearnerInputChannel";
    static constexpr std::array<std::string_view, 2> members{"typed", "speech"};
};
template<>
struct EnumNames<PermissionInterruption> {
    static constexpr std::string_view type = "PermissionInterruption";
    static constexpr std::array<std::string_view, 3> members{"microphone", "speechRecognition", "conversation"};
};
template<>
struct EnumNames<OnboardingStage> {
    static constexpr std::string_view type = "OnboardingStage";
    static constexpr std::array<std::string_view, 5> members{"microphone", "speechRecognition", "femaleVoice",
                                                             "maleVoice", "summary"};
};

// The word a learner goal is stored and sent as: "vent", "learn", "sort_thoughts", "decide", "chat".
std::string_view learnerGoalWireWord(LearnerGoal goal) noexcept;

// Readers of loose values (a JSON null stands for an absent value).

// `natural` for text that, trimmed and lower-cased, is "natural"; `grammar` for anything else.
CorrectionKind correctionKindFromWire(const json::Json& value);

// The member named exactly by the text; `word` for anything else.
DialectDifferenceKind dialectDifferenceKindFromWire(const json::Json& value);

// The goal whose wire word equals the trimmed, lower-cased text; nothing otherwise.
std::optional<LearnerGoal> learnerGoalFromWire(const json::Json& value);

// `speech` only for the exact text "speech".
LearnerInputChannel learnerInputChannelFromWire(const json::Json& value);

} // namespace kelmora
