/*
 * Turns a tutor-reply request into the ordered message list for the model. The inputs are
 * validated and trimmed first, so no message is built from a refused request. The persona flag
 * found there selects the path: persona conversations get the persona prompt and a tail of notes
 * and reminders, while training and other main conversations get the plain prompt and a single
 * reminder. Notes and goals are searched from the newest turn backwards through the whole history,
 * although only a window of it is sent. The learner's text goes last.
 */
#include "app/conversation/prompts/tutor_reply_messages.h"

#include "app/conversation/guards/learner_message_limit.h"
#include "app/conversation/guards/reply_form_hint.h"
#include "app/conversation/prompts/history_turn_messages.h"
#include "app/conversation/prompts/history_window.h"
#include "app/conversation/prompts/main_conversation_template.h"
#include "app/conversation/prompts/plain_tutor_prompt.h"
#include "app/conversation/prompts/prompt_message.h"
#include "app/conversation/prompts/tutor_free_prompt.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/text.h"

#include <algorithm>

namespace kelmora {

namespace {

using json::Json;

// Counted in exchanges, with the one being requested included: numbers 6, 12, 18 and so on get the
// analogy note.
constexpr qint64 analogyExchangeInterval = 6;
// The limit itself is still allowed: 250 words pass, and 251 bring the request to compact the
// notes.
constexpr qint64 exploredWordLimit = 250;

// The checked inputs of one request. training and persona are never both true, because persona is
// set only when training is false.
struct Preparation {
    QString tutorName;
    QString personaSentence;
    QString learnerName;
    QString learnerText;
    Locale learnerLanguage;
    bool training = false;
    bool persona = false;
    std::optional<QString> activity; // trimmed, not empty
};

QString compactJson(const Json& value)
{
    return QString::fromUtf8(json::encode(value));
}

// Checks in a fixed order: language, message length, then blank fields. A request with several
// problems therefore reports the first of these.
Preparation prepare(const TutorReplyRequest& request, const std::optional<Locale>& learnerLanguage)
{
    if (!learnerLanguage)
        throw StateError(QStringLiteral("learner_language_not_set"));
    // The send checks this first; a request built past it would carry a message the tutor may not get.
    if (learnerMessageTooLong(request.learnerText))
        throw LearnerMessageTooLongException(learnerMessageLength(request.learnerText));
    const bool training = std::holds_alternative<TrainingConversationPromptContext>(request.promptContext);
    // The explicit reference return type binds this to the field inside the request, whichever
    // context it holds, without copying the text.
    const std::optional<QString>& activity = std::visit(
        [](const auto& context) -> const std::optional<QString>& { return context.preConversationActivity; },
        request.promptContext);
    // Missing and blank activities both become nullopt below, so later code needs to test only for
    // presence.
    const QString trimmedActivity = activity ? text::trim(*activity) : QString();
    return Preparation{
        requiredTrimmedText(request.tutor.englishOrDisplayName()),
        requiredTrimmedText(request.tutor.persona),
        requiredTrimmedText(request.userProfile.name),
        requiredTrimmedText(request.learnerText),
        *learnerLanguage,
        training,
        !training && TutorFreePrompt::appliesTo(request.tutor.id),
        trimmedActivity.isEmpty() ? std::nullopt : std::optional<QString>(trimmedActivity),
    };
}

QString systemPrompt(const TutorReplyRequest& request, const Preparation& preparation)
{
    // The persona prompt takes the raw activity and wraps it itself, while the plain prompt
    // expects the finished sentence.
    if (preparation.persona) {
        return TutorFreePrompt::systemPrompt({
            .activity = preparation.activity,
            .dialect = request.currentEnglishDialect,
            .learnerLanguage = preparation.learnerLanguage,
            .learnerName = preparation.learnerName,
            .englishLevel = request.userProfile.englishLevel,
            .tutorId = request.tutor.id,
        });
    }
    return PlainTutorPrompt::systemPrompt({
        .tutorName = preparation.tutorName,
        .personaSentence = preparation.personaSentence,
        .activitySentence = preparation.activity
            ? std::optional<QString>(TutorFreePrompt::preConversationInstruction(*preparation.activity))
            : std::nullopt,
        .dialect = request.currentEnglishDialect,
        .englishLevel = request.userProfile.englishLevel,
        .learnerName = preparation.learnerName,
        .learnerLanguage = preparation.learnerLanguage,
        .training = preparation.training,
    });
}

// Puts the greeting in JSON form with its text under reply and the correction fields null, since
// there was no learner message to correct.
QString greetingMessage(const QString& greeting)
{
    CompactJsonObjectWriter object;
    historyGoalKeys(object, nullptr);
    object.null(QLatin1String("errorScan"))
        .null(QLatin1String("correctionKind"))
        .null(QLatin1String("correctionEnglishForm"))
        .null(QLatin1String("correctionExplanation"))
        .text(QLatin1String("reply"), greeting);
    return object.finish();
}

// Adds the correction being practised, then the main conversation as background, then the heading
// of the current one. The headings keep the two transcripts apart, so the training turns must
// follow directly after this block.
void appendTrainingBlock(PromptMessages& messages, const TrainingConversationPromptContext& context)
{
    const TutorReply& source = context.sourceTurn.tutorReply;
    // A missing form or explanation leaves an empty value after its label, so the layout stays the
    // same.
    messages.append(
        asSystem(QStringLiteral("TRAINING CORRECTION DATA: learner message: ") + context.sourceTurn.userMessage
                 + QStringLiteral("\ncorrectionEnglishForm: ") + source.correctionEnglishForm.value_or(QString())
                 + QStringLiteral("\ncorrectionExplanation: ") + source.correctionExplanation.value_or(QString())));
    messages.append(asSystem(QStringLiteral(
        "MAIN CONVERSATION TRANSCRIPT \u2014 BACKGROUND ONLY. It is background, not the current exercise; do not "
        "repeat it to the learner.")));
    // Background replies are reduced to their reply text; corrections from those turns are left
    // out, so they don't compete with the one being practised.
    for (const ConversationTurn& turn : context.backgroundTurns) {
        messages.append(asUser(requiredTrimmedText(turn.userMessage)));
        CompactJsonObjectWriter reply;
        reply.text(QLatin1String("reply"), requiredTrimmedText(turn.tutorReply.reply));
        messages.append(asAssistant(reply.finish()));
    }
    messages.append(asSystem(QStringLiteral(
        "TRAINING CONVERSATION TRANSCRIPT \u2014 CURRENT CONVERSATION. Focus on the specified correction; this is the "
        "visible current conversation.")));
    // Sent in the assistant role, so the tutor appears to have opened the training conversation.
    if (context.openingUserMessage)
        messages.append(asAssistant(*context.openingUserMessage));
}

// Training sends all its turns; a main conversation sends those from the window start onwards.
TurnList sentHistory(const TutorReplyRequest& request)
{
    if (const auto* training = std::get_if<TrainingConversationPromptContext>(&request.promptContext))
        return training->trainingTurns;
    const auto& main = std::get<MainConversationPromptContext>(request.promptContext);
    // Keeps the start inside the list, as sliced() requires: with 10 turns, -3 becomes 0 and 14
    // becomes 10, which sends no history.
    const qint64 start = std::clamp<qint64>(main.historyWindowStart, 0, main.historyTurns.size());
    return main.historyTurns.sliced(start);
}

// The pointer refers into the given turns and is valid only while that list is unchanged. Turns
// without notes are skipped, so older notes stay in force until newer ones appear.
const TopicNotes* newestTopicNotes(const TurnList& turns)
{
    for (auto turn = turns.crbegin(); turn != turns.crend(); ++turn) {
        if (turn->tutorReply.topicNotes)
            return &*turn->tutorReply.topicNotes;
    }
    return nullptr;
}

// A reply without a goal doesn't clear the earlier one; the search continues past it.
std::optional<LearnerGoal> newestLearnerGoal(const TurnList& turns)
{
    for (auto turn = turns.crbegin(); turn != turns.crend(); ++turn) {
        if (turn->tutorReply.learnerGoal)
            return turn->tutorReply.learnerGoal;
    }
    return std::nullopt;
}

void appendPersonaNotes(PromptMessages& messages, const TopicNotes* notes)
{
    if (!notes)
        return;
    messages.append(asSystem(QStringLiteral("Your notes so far: ") + compactJson(notes->toJson())));
    // Absent explored text counts as an empty string, so the notes are still sent in that case.
    const qint64 exploredWords = topicNotesWordCount(notes->explored.value_or(QString()));
    if (exploredWords > exploredWordLimit)
        messages.append(asSystem(topicNotesCompactInstruction(exploredWords)));
}

void appendExchangeNote(PromptMessages& messages, const TurnList& turns, const TopicNotes* notes)
{
    // One is added for the reply now being requested: after 5 counted exchanges this is number 6,
    // and the analogy note is due.
    const qint64 exchangeNumber = exchangeTurnCount(turns) + 1;
    if (exchangeNumber % analogyExchangeInterval == 0) {
        // The form hint is tried only when no analogy is due, so a request carries at most one of
        // the two. Without notes, the list of used stories is empty.
        messages.append(asSystem(characterAnalogyNote(notes ? notes->usedStories : QStringList())));
    } else if (const std::optional<QString> description = formHintDescription(turns)) {
        messages.append(asSystem(formHintMessage(*description)));
    }
}

} // namespace

TutorReplyMessages buildTutorReplyMessages(const TutorReplyRequest& request,
                                           const std::optional<Locale>& learnerLanguage)
{
    const Preparation preparation = prepare(request, learnerLanguage);
    const auto* main = std::get_if<MainConversationPromptContext>(&request.promptContext);
    const auto* training = std::get_if<TrainingConversationPromptContext>(&request.promptContext);

    PromptMessages messages;
    messages.append(asSystem(systemPrompt(request, preparation)));
    if (request.extraSystemText)
        messages.append(asSystem(*request.extraSystemText));
    // The greeting is placed ahead of the history because it opened the conversation; a blank one
    // is left out.
    if (preparation.persona && main) {
        const QString greeting = text::trim(main->greeting);
        if (!greeting.isEmpty())
            messages.append(asAssistant(greetingMessage(greeting)));
    }
    if (training)
        appendTrainingBlock(messages, *training);
    // The persona flag is passed on because it affects how each past turn is written.
    for (const ConversationTurn& turn : sentHistory(request))
        messages.append(historyTurnMessages(turn, preparation.persona));

    if (preparation.persona) {
        // Persona requests are main conversations only.
        const TurnList& conversation = main->historyTurns;
        for (const QString& note : MainConversationTemplate::turnNotes(conversation.isEmpty()))
            messages.append(asSystem(note));
        // Searches the full conversation, not the sent window, so notes and goals survive after
        // their turn has dropped out of the window.
        const TopicNotes* notes = newestTopicNotes(conversation);
        appendPersonaNotes(messages, notes);
        appendExchangeNote(messages, conversation, notes);
        messages.append(
            asSystem(TutorFreePrompt::goalReminder(newestLearnerGoal(conversation), preparation.learnerName)));
        messages.append(asSystem(TutorFreePrompt::closingReminder(preparation.learnerName, request.tutor.id)));
        messages.append(asSystem(tutorReplyParagraphRule(preparation.learnerName)));
    } else {
        messages.append(asSystem(PlainTutorPrompt::reminder(preparation.training)));
    }
    // Last in the list, so the model answers this message with the reminders just before it.
    messages.append(asUser(preparation.learnerText));

    // The trimmed text is copied here, not moved, and is the same one the final message carries.
    // The persona flag fills both persona fields.
    return TutorReplyMessages{
        std::move(messages), preparation.learnerText, preparation.training, preparation.persona, preparation.persona,
    };
}

RequestSize measureTutorReplyRequest(const TutorReplyRequest& request, const std::optional<Locale>& learnerLanguage)
{
    // Measures a fully built list, so the size follows any change in the builder, and the same
    // exceptions can be thrown as when building to send.
    return sizeOf(buildTutorReplyMessages(request, learnerLanguage).messages);
}

} // namespace kelmora
