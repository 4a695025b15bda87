/*
 * Supplies the short texts that go with a persona request. The reminder and first-reply note are
 * fixed here, while the analogy note and paragraph rule are table texts with one placeholder
 * filled. None of these functions keeps state between calls.
 */
#include "app/conversation/prompts/main_conversation_template.h"

#include "app/conversation/prompts/prompt_tables.h"
#include "app/texts/text_placeholders.h"

namespace kelmora {

QStringList MainConversationTemplate::turnNotes(bool noEarlierTurn)
{
    // The reminder is returned for every turn and stays first; it names correctionKind, which the
    // plain tutor's reminder does not.
    QStringList notes{QStringLiteral(
        "Reminder: read the next learner message sentence by sentence. If it contains at least one real language "
        "error, return one correction (correctionKind, correctionEnglishForm and correctionExplanation, as described "
        "above) and keep reply free of corrections; return all three as null only when the message has no real "
        "error. Return only the one JSON object with all the keys from the response format.")};
    if (noEarlierTurn) {
        notes.append(QStringLiteral("This is your first reply in this conversation, so this one time address the "
                                    "learner by name once, in the reply itself."));
    }
    return notes;
}

QString characterAnalogyNote(const QStringList& usedStories)
{
    // An empty list still fills the placeholder with readable words; two stories are joined as
    // "first; second".
    const QString used = usedStories.isEmpty() ? QStringLiteral("none yet") : usedStories.join(QStringLiteral("; "));
    return fillPlaceholders(promptTables().instruction(instruction_keys::characterAnalogyNote),
                            {{QStringLiteral("used"), used}});
}

QString tutorReplyParagraphRule(const QString& learnerName)
{
    return fillPlaceholders(promptTables().instruction(instruction_keys::paragraphRule),
                            {{QStringLiteral("name"), learnerName}});
}

} // namespace kelmora
