/*
 * Turns a decoded model answer into a TutorReply or throws a LanguageModelException whose repair
 * instruction describes the wanted form. The object is edited on the way: an older explanation key
 * is renamed and persona members are taken out before the keys are checked, then the texts are
 * checked, and training clears the correction before its two halves are compared. The final reads
 * depend on those checks and do not repeat them. Persona notes are read leniently: a value of the
 * wrong kind is dropped and does not reject the reply.
 */
#include "app/conversation/operations/tutor_reply_contract.h"

#include "app/conversation/client/language_model_exception.h"
#include "app/core/model/domain_enumerations.h"
#include "base/text.h"

#include <array>
#include <string_view>

namespace kelmora {

namespace TutorReplyRepairInstructions {
// `shape` answers a wrong set of keys and `textFields` a wrong value under a right key. Both
// examples pass both validators, which a change to the contract has to preserve.
const QString shape = QStringLiteral(
    "Return exactly one JSON object with the keys reply, correctionEnglishForm and correctionExplanation. Example: "
    "{\"reply\":\"What happened next?\",\"correctionEnglishForm\":null,\"correctionExplanation\":null}.");
const QString textFields
    = QStringLiteral("reply and every non-null correction field must be a non-empty string. Example: "
                     "{\"reply\":\"Tell me more.\",\"correctionEnglishForm\":null,\"correctionExplanation\":null}.");
} // namespace TutorReplyRepairInstructions

namespace {

constexpr std::string_view replyKey = "reply";
constexpr std::string_view correctionFormKey = "correctionEnglishForm";
constexpr std::string_view correctionExplanationKey = "correctionExplanation";
constexpr std::string_view olderExplanationKey = "correctionPolishExplanation";
constexpr std::string_view correctionKindKey = "correctionKind";

// These may stand beside the three contract keys. Without a persona reading correctionKind is the
// only one used; the others are accepted and ignored.
constexpr std::array<std::string_view, 9> toleratedKeys{"correctionKind",    "learnerGoal",       "goalEvidence",
                                                        "topicChanged",      "earlierTopics",     "usedStories",
                                                        "dialectDifference", "dialectCandidates", "dialectAssessment"};

// Removed from the object before the shape check. mainMatter, explored, move and errorScan are not
// tolerated keys, so an answer containing one is rejected when no persona is read. A new persona
// key has to be added here as well as in personaNotesOf.
constexpr std::array<std::string_view, 9> personaKeys{"mainMatter",   "explored",    "earlierTopics",
                                                      "usedStories",  "learnerGoal", "goalEvidence",
                                                      "topicChanged", "move",        "errorScan"};

// A lasting object that memberOrNull can return by reference; a temporary would dangle.
const json::Json null = nullptr;

// Makes a missing key look like an explicit null. The reference may point into `object`, so it
// must not be used after that member is erased.
const json::Json& memberOrNull(const json::Json& object, std::string_view key)
{
    const json::Json* member = json::findMember(object, key);
    return member ? *member : null;
}

bool isNullOrMissing(const json::Json& object, std::string_view key)
{
    return memberOrNull(object, key).is_null();
}

// The value must be a string, as get_ref throws on any other type.
QString textOf(const json::Json& value)
{
    return json::toQString(value.get_ref<const std::string&>());
}

bool isNonBlankText(const json::Json& value)
{
    return value.is_string() && !text::isBlank(textOf(value));
}

std::optional<QString> trimmedNonBlankText(const json::Json& value)
{
    if (!isNonBlankText(value))
        return std::nullopt;
    return text::trim(textOf(value));
}

// One element that is no string voids the whole list: ["a", 3] gives nothing, while [] gives an
// empty list.
std::optional<QStringList> textList(const json::Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList texts;
    for (const json::Json& element : value) {
        if (!element.is_string())
            return std::nullopt;
        texts.append(textOf(element));
    }
    return texts;
}

template<std::size_t N>
bool isOneOf(std::string_view key, const std::array<std::string_view, N>& keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Only the code and the instruction are filled in, because the functions here see the decoded
// object and not the completion it came from.
[[noreturn]] void reject(const QString& code, const QString& instruction)
{
    throw LanguageModelException(LanguageModelFailure{.code = code, .repairInstruction = instruction});
}

// The persona notes of an answer; a value of the wrong kind is no value.
struct PersonaNotes {
    std::optional<TopicNotes> topicNotes;
    std::optional<LearnerGoal> learnerGoal;
    std::optional<QString> goalEvidence;
    std::optional<bool> topicChanged;
    std::optional<QString> move;
    std::optional<QStringList> errorScan;
};

PersonaNotes personaNotesOf(const json::Json& object)
{
    // Kept apart from false: a missing value, or the string "true", gives nothing and not a
    // boolean.
    const json::Json& topicChanged = memberOrNull(object, "topicChanged");
    return PersonaNotes{
        .topicNotes = TopicNotes::tryDecode({.mainMatter = memberOrNull(object, "mainMatter"),
                                             .explored = memberOrNull(object, "explored"),
                                             .earlierTopics = memberOrNull(object, "earlierTopics"),
                                             .usedStories = memberOrNull(object, "usedStories")}),
        .learnerGoal = learnerGoalFromWire(memberOrNull(object, "learnerGoal")),
        .goalEvidence = trimmedNonBlankText(memberOrNull(object, "goalEvidence")),
        .topicChanged = topicChanged.is_boolean() ? std::optional<bool>(topicChanged.get<bool>()) : std::nullopt,
        .move = trimmedNonBlankText(memberOrNull(object, "move")),
        .errorScan = textList(memberOrNull(object, "errorScan")),
    };
}

} // namespace

std::optional<QString> validateTutorReplyShape(const json::Json& object)
{
    if (!object.is_object())
        return TutorReplyRepairInstructions::shape;
    std::size_t contractKeys = 0;
    for (const auto& [key, value] : object.items()) {
        if (key == replyKey || key == correctionFormKey || key == correctionExplanationKey)
            ++contractKeys;
        else if (!isOneOf(key, toleratedKeys))
            return TutorReplyRepairInstructions::shape;
    }
    // Keys within an object are unique, so a count of 3 means that all the contract keys are
    // there. A key with a null value counts, but leaving out correctionExplanation gives 2 and is
    // rejected.
    if (contractKeys != 3)
        return TutorReplyRepairInstructions::shape;
    return std::nullopt;
}

std::optional<QString> validateTutorReplyTextFields(const json::Json& object)
{
    // A missing reply reads as null and fails here. The correction fields may be null, but "" or 5
    // is refused.
    if (!isNonBlankText(memberOrNull(object, replyKey)))
        return TutorReplyRepairInstructions::textFields;
    for (const std::string_view key : {correctionFormKey, correctionExplanationKey}) {
        const json::Json& value = memberOrNull(object, key);
        if (!value.is_null() && !isNonBlankText(value))
            return TutorReplyRepairInstructions::textFields;
    }
    return std::nullopt;
}

bool hasHalfACorrection(const json::Json& object)
{
    // True when exactly one side is null or missing: a form "went" with a null explanation is half
    // a correction, while two nulls or two texts are not.
    return isNullOrMissing(object, correctionFormKey) != isNullOrMissing(object, correctionExplanationKey);
}

TutorReply tutorReplyFromAnswer(json::Json object, const TutorReplyReading& reading)
{
    // Has to come first, since the key lookups and erasures below need an object.
    if (!object.is_object())
        reject(QStringLiteral("missing_tutor_reply_fields"), TutorReplyRepairInstructions::shape);
    // The test is for the key, not its value, so a null correctionExplanation still takes
    // precedence. If both keys are present the older one stays, and the shape check rejects the
    // answer because that key is not tolerated.
    if (object.contains(olderExplanationKey) && !object.contains(correctionExplanationKey)) {
        object[std::string(correctionExplanationKey)] = std::move(object[std::string(olderExplanationKey)]);
        object.erase(std::string(olderExplanationKey));
    }
    PersonaNotes notes;
    // The notes are read before their keys are erased, and erased before the shape check, which
    // would refuse some of them. Erasing a key that is absent does nothing.
    if (reading.persona) {
        notes = personaNotesOf(object);
        for (const std::string_view key : personaKeys)
            object.erase(std::string(key));
    }
    if (const auto instruction = validateTutorReplyShape(object))
        reject(QStringLiteral("missing_tutor_reply_fields"), *instruction);
    if (const auto instruction = validateTutorReplyTextFields(object))
        reject(QStringLiteral("invalid_tutor_reply"), *instruction);
    // This runs after the field checks, so a blank correction text is rejected in training too. It
    // runs before the pair check, so half a correction made of valid text is cleared instead of
    // rejected.
    if (reading.training) {
        object[std::string(correctionFormKey)] = nullptr;
        object[std::string(correctionExplanationKey)] = nullptr;
    }
    if (hasHalfACorrection(object))
        reject(QStringLiteral("invalid_tutor_reply"), reading.correctionPairInstruction());

    TutorReply reply;
    reply.reply = text::trim(textOf(object[std::string(replyKey)]));
    // Testing the form is enough: the pair check ensures that the explanation is present too, and
    // the field check that both are non-blank strings. The kind is read only along with a
    // correction.
    if (!isNullOrMissing(object, correctionFormKey)) {
        reply.correctionEnglishForm = text::trim(textOf(object[std::string(correctionFormKey)]));
        reply.correctionExplanation = text::trim(textOf(object[std::string(correctionExplanationKey)]));
        reply.correctionKind = correctionKindFromWire(memberOrNull(object, correctionKindKey));
    }
    reply.topicNotes = std::move(notes.topicNotes);
    reply.move = std::move(notes.move);
    reply.errorScan = std::move(notes.errorScan);
    reply.learnerGoal = notes.learnerGoal;
    reply.goalEvidence = std::move(notes.goalEvidence);
    reply.topicChanged = notes.topicChanged;
    return reply;
}

} // namespace kelmora
