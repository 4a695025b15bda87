/*
 * Gives a learner goal its wire word and reads enum members out of loose JSON values. A value of
 * the wrong kind or with unknown text is no error: three of the readers fall back to a default
 * member, and the goal reader gives nothing. Goal and correction kind are compared after trimming
 * and lower-casing, the other two by the exact text.
 */
#include "app/core/model/domain_enumerations.h"

#include "base/text.h"

namespace kelmora {

namespace {

// Indexed by the enum's value, so the order must follow the declaration of LearnerGoal.
constexpr std::array<std::string_view, 5> learnerGoalWireWords{"vent", "learn", "sort_thoughts", "decide", "chat"};

// The loose text normalised the way the goal and kind readers compare it.
std::optional<QString> trimmedLowerText(const json::Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return text::toLower(text::trim(json::toQString(value.get_ref<const std::string&>())));
}

} // namespace

std::string_view learnerGoalWireWord(LearnerGoal goal) noexcept
{
    return learnerGoalWireWords[static_cast<std::size_t>(goal)];
}

CorrectionKind correctionKindFromWire(const json::Json& value)
{
    // A value that is not a string gives nullopt, which equals no text and so ends as `grammar`.
    return trimmedLowerText(value) == QStringLiteral("natural") ? CorrectionKind::natural : CorrectionKind::grammar;
}

DialectDifferenceKind dialectDifferenceKindFromWire(const json::Json& value)
{
    if (!value.is_string())
        return DialectDifferenceKind::word;
    return memberNamed<DialectDifferenceKind>(std::string_view(value.get_ref<const std::string&>()))
        .value_or(DialectDifferenceKind::word);
}

std::optional<LearnerGoal> learnerGoalFromWire(const json::Json& value)
{
    const std::optional<QString> normalised = trimmedLowerText(value);
    if (!normalised)
        return std::nullopt;
    for (LearnerGoal goal : enumMembers<LearnerGoal>()) {
        const std::string_view word = learnerGoalWireWord(goal);
        // The input is already lower case, so a wire word with a capital could never match: "
        // Sort_Thoughts " is found, "sortThoughts" is not.
        if (*normalised == QLatin1StringView(word.data(), static_cast<qsizetype>(word.size())))
            return goal;
    }
    return std::nullopt;
}

LearnerInputChannel learnerInputChannelFromWire(const json::Json& value)
{
    return value.is_string() && value.get_ref<const std::string&>() == "speech" ? LearnerInputChannel::speech
                                                                                : LearnerInputChannel::typed;
}

} // namespace kelmora
