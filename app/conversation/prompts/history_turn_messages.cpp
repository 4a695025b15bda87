/*
 * Turns a stored exchange back into the pair of chat messages that a later request carries as
 * history. The learner's text is trimmed, and the reply is written again as a JSON object in
 * persona or plain form. Both forms share the correction writer, and the persona form starts with
 * the goal keys, which callers can also write on their own.
 */
#include "app/conversation/prompts/history_turn_messages.h"

#include "app/conversation/prompts/prompt_message.h"

namespace kelmora {

namespace {

// A present optional text trimmed (blank is an invalid input), or nothing.
std::optional<QString> presentTrimmed(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(requiredTrimmedText(*text)) : std::nullopt;
}

void writeCorrection(CompactJsonObjectWriter& object, const TutorReply& reply)
{
    object.optionalText(QLatin1String("correctionEnglishForm"), presentTrimmed(reply.correctionEnglishForm));
    object.optionalText(QLatin1String("correctionExplanation"), presentTrimmed(reply.correctionExplanation));
}

QString personaReplyObject(const TutorReply& reply)
{
    CompactJsonObjectWriter object;
    // Keys appear in the order of these calls, so moving a call changes the object the model sees.
    historyGoalKeys(object, &reply);
    // A missing move leaves its key out altogether, whereas a missing errorScan or correctionKind
    // is written as null.
    if (reply.move)
        object.text(QLatin1String("move"), *reply.move);
    if (reply.errorScan)
        object.textList(QLatin1String("errorScan"), *reply.errorScan);
    else
        object.null(QLatin1String("errorScan"));
    // The kind depends on the corrected form: a form stored without a kind counts as grammar, and
    // a kind stored without a form is written as null.
    if (reply.correctionEnglishForm)
        object.text(QLatin1String("correctionKind"),
                    memberName(reply.correctionKind.value_or(CorrectionKind::grammar)));
    else
        object.null(QLatin1String("correctionKind"));
    writeCorrection(object, reply);
    object.text(QLatin1String("reply"), requiredTrimmedText(reply.reply));
    return object.finish();
}

QString plainReplyObject(const TutorReply& reply)
{
    CompactJsonObjectWriter object;
    object.text(QLatin1String("reply"), requiredTrimmedText(reply.reply));
    writeCorrection(object, reply);
    return object.finish();
}

} // namespace

void historyGoalKeys(CompactJsonObjectWriter& object, const TutorReply* reply)
{
    if (reply && reply->learnerGoal)
        object.text(QLatin1String("learnerGoal"), QString::fromLatin1(learnerGoalWireWord(*reply->learnerGoal)));
    else
        object.null(QLatin1String("learnerGoal"));
    object.optionalText(QLatin1String("goalEvidence"), reply ? reply->goalEvidence : std::nullopt);
    if (reply && reply->topicChanged)
        object.boolean(QLatin1String("topicChanged"), *reply->topicChanged);
    else
        object.null(QLatin1String("topicChanged"));
    // Points into the caller's reply, so it is valid only while that reply lives. Null covers both
    // no reply and a reply without notes.
    const TopicNotes* notes = reply && reply->topicNotes ? &*reply->topicNotes : nullptr;
    object.optionalText(QLatin1String("mainMatter"), notes ? std::optional<QString>(notes->mainMatter) : std::nullopt);
    object.optionalText(QLatin1String("explored"), notes ? notes->explored : std::nullopt);
    object.textList(QLatin1String("earlierTopics"), notes ? notes->earlierTopics : QStringList());
    object.textList(QLatin1String("usedStories"), notes ? notes->usedStories : QStringList());
}

PromptMessages historyTurnMessages(const ConversationTurn& turn, bool persona)
{
    QString message = requiredTrimmedText(turn.userMessage);
    QString reply = persona ? personaReplyObject(turn.tutorReply) : plainReplyObject(turn.tutorReply);
    return {asUser(std::move(message)), asAssistant(std::move(reply))};
}

} // namespace kelmora
