/*
 * Produces the persona texts by taking rows from the shared prompt tables and filling their
 * placeholders. The system prompt also draws on correction texts in the learner's language, a
 * level guide and an optional activity paragraph. The two reminders fill in only the learner's
 * name. Each text is joined first and filled once, except for the activity, which is added after
 * filling.
 */
#include "app/conversation/prompts/tutor_free_prompt.h"

#include "app/conversation/prompts/correction_explanation_texts.h"
#include "app/conversation/prompts/prompt_language_names.h"
#include "app/conversation/prompts/prompt_tables.h"
#include "app/texts/text_placeholders.h"
#include "base/errors.h"
#include "base/text.h"

namespace kelmora::TutorFreePrompt {

namespace {

// Returns a reference into the table, so it holds only while that table stays alive and unchanged.
// The what argument only words the error, as in "No style reminder for" followed by the id.
const QString& rowOf(const QHash<QString, QString>& table, const QString& tutorId, const char* what)
{
    const auto found = table.constFind(tutorId);
    if (found == table.cend())
        throw StateError(QStringLiteral("No %1 for ").arg(QString::fromLatin1(what)) + tutorId);
    return *found;
}

// Each guide as authored, with its length sentence, which the persona shape leaves out: the
// persona prompt's own length rule is the only one there.
QString storedLevelGuide(EnglishLevel level)
{
    switch (level) {
    case EnglishLevel::beginner:
        return QStringLiteral(
            "Use very short, simple sentences and very common words. Introduce at most one new expression at a time "
            "and explain it with simple words; if the learner does not know what to say, suggest two or three simple "
            "topics. Keep an ordinary reply to about two short spoken sentences.");
    case EnglishLevel::elementary:
        return QStringLiteral("Use common everyday words and mostly simple sentences. You may add a little new "
                              "language with a brief, concrete explanation. Keep an ordinary reply to about two or "
                              "three spoken sentences.");
    case EnglishLevel::intermediate:
        return QStringLiteral("Speak naturally, with everyday vocabulary and some longer sentences, and explain an "
                              "uncommon word briefly through context. Keep an ordinary reply to about three or four "
                              "spoken sentences.");
    case EnglishLevel::advanced:
        return QStringLiteral("Speak naturally and with nuance, without simplifying. Keep an ordinary reply to about "
                              "four or five spoken sentences.");
    }
    return {};
}

TextParameters nameOnly(const QString& learnerName)
{
    return {{QStringLiteral("name"), learnerName}};
}

} // namespace

// Callers can ask this first to avoid the StateError that systemPrompt throws for a tutor without
// a prompt.
bool appliesTo(QStringView tutorId)
{
    return promptTables().personaPrompts.contains(tutorId.toString());
}

QString systemPrompt(const SystemPromptInput& input)
{
    const QString* raw = promptTables().personaPrompts.find(input.tutorId);
    if (!raw)
        throw StateError(QStringLiteral("No persona prompt for ") + input.tutorId);
    TextParameters values = CorrectionExplanationTexts::of(input.learnerLanguage).placeholderValues();
    // These assignments come after the correction texts, so they win if both supply the same key.
    values.insertOrAssign(QStringLiteral("name"), input.learnerName);
    values.insertOrAssign(QStringLiteral("dialect"), dialectPromptName(input.dialect));
    values.insertOrAssign(QStringLiteral("level_guide"), levelGuide(input.englishLevel));
    // Filled before the activity is appended, so braces in the activity text stay as written.
    QString prompt = fillPlaceholders(*raw, values);
    // A blank activity counts as none; otherwise the paragraph would quote an empty phrase as the
    // tutor's background.
    const QString activity = input.activity ? text::trim(*input.activity) : QString();
    if (!activity.isEmpty())
        prompt += QStringLiteral("\n\n") + preConversationInstruction(activity);
    return prompt;
}

QString levelGuide(EnglishLevel level)
{
    // Cuts the stored guide where its length sentence starts and drops the space before it. The
    // beginner guide thus ends with "suggest two or three simple topics." Each stored guide must
    // contain exactly this opening phrase, with the length sentence last, because everything from
    // there on is lost and first() needs a position that is not negative.
    const QString stored = storedLevelGuide(level);
    return text::trimRight(
        QStringView(stored).first(stored.indexOf(QStringLiteral("Keep an ordinary reply to about "))));
}

QString preConversationInstruction(const QString& activity)
{
    // The activity is inserted unchanged between the quotation marks, so the caller trims it and
    // makes sure it is not empty.
    return QStringLiteral("Just before this conversation you were doing this, in your own first-person words: \u201C")
        + activity
        + QStringLiteral("\u201D Treat it as the true background of your day. Do not bring it up on your own, but if "
                         "the learner asks what you are doing, what you were doing, or how your day is going, answer "
                         "consistently with it, briefly and in character, then return to the learner.");
}

QString goalReminder(std::optional<LearnerGoal> newestGoal, const QString& learnerName)
{
    const PromptTables& tables = promptTables();
    QStringList parts;
    if (newestGoal) {
        const QString word = QString::fromLatin1(learnerGoalWireWord(*newestGoal));
        // A goal word without a description adds no paragraph, so the reminder falls back to the
        // general guide alone.
        if (const QString* description = tables.goalDescriptions.find(word)) {
            parts.append(QStringLiteral("Current goal from your last reply: ") + word
                         + QStringLiteral(". Serve it now as described: ") + *description);
        }
    }
    parts.append(tables.instruction(instruction_keys::goalGuide));
    // With a known goal there are two paragraphs with a blank line between them. Filling after the
    // join means a {name} in the goal description is replaced as well.
    return fillPlaceholders(parts.join(QStringLiteral("\n\n")), nameOnly(learnerName));
}

QString closingReminder(const QString& learnerName, const QString& tutorId)
{
    const PromptTables& tables = promptTables();
    // Both rows are required: a tutor with only one of them gets a StateError, not half a
    // reminder.
    const QString joined = rowOf(tables.archetypeReminders, tutorId, "archetype reminder") + QStringLiteral("\n\n")
        + rowOf(tables.styleReminders, tutorId, "style reminder");
    return fillPlaceholders(joined, nameOnly(learnerName));
}

} // namespace kelmora::TutorFreePrompt
