/*
 * Composes the translation instruction from English sentences with the language name inserted.
 * Whether the language has a script name decides how personal and place names are treated; the
 * rest of the text is the same for all languages. The reply itself is not part of this text.
 */
#include "app/conversation/prompts/translation_instruction.h"

#include "app/learner_language/learner_language_names.h"

namespace kelmora {

QString tutorTranslationInstruction(const Locale& learnerLanguage)
{
    const QString language = LearnerLanguageNames::englishName(learnerLanguage);
    // Empty when no script name is given for the language; the two blocks below test it in
    // opposite ways, so exactly one of them is added.
    const std::optional<QString> script = LearnerLanguageNames::scriptName(learnerLanguage);
    QString instruction = QStringLiteral("Translate the supplied English tutor reply into ") + language
        + QStringLiteral(". Return only a JSON object with exactly one string field named translation containing the ")
        + language + QStringLiteral(" translation. ");
    // Quoted English examples are exempted because they are what the learner is meant to say;
    // translated, they would lose their purpose.
    instruction += QStringLiteral("Translate every sentence into ") + language
        + QStringLiteral(". Only the words and phrases that the reply quotes as an English language example (in "
                         "quotation marks, or as a model to say aloud) stay in English, exactly as quoted, and this "
                         "includes a saying or proverb that the reply puts in quotation marks; everything around them "
                         "is in ")
        + language + QStringLiteral(". ");
    instruction += QStringLiteral("Render the name of a person in the form that is commonly accepted in ") + language
        + QStringLiteral(", and inflect or mark it as the grammar of ") + language
        + QStringLiteral(" requires in the sentence. ");
    // Must stay the opposite of the script block: keeping a surname's original spelling would
    // contradict the order there to leave no name in Latin letters.
    if (!script) {
        instruction += QStringLiteral("A surname that has no commonly used form in ") + language
            + QStringLiteral(" keeps its original spelling and is not translated. ");
    }
    instruction += QStringLiteral("Write place names in the form commonly used in ") + language
        + QStringLiteral(". Do not translate company names. ");
    if (script) {
        instruction += QStringLiteral("Write every person's name and every place name in ") + *script
            + QStringLiteral(", as ") + language
            + QStringLiteral(" commonly does; a surname that has no commonly used form is written in ") + *script
            + QStringLiteral(" the way it sounds. Leave no name in Latin letters, and write no word in any script "
                             "other than the script of ")
            + language + QStringLiteral(". ");
    }
    // Closes the instruction without a trailing space, unlike the earlier sentences, which each
    // end in one to separate them from the next.
    instruction += QStringLiteral("Preserve the source text's paragraph order, every single newline character, and "
                                  "every blank line exactly. Translate the content only; do not reformat the text.");
    return instruction;
}

} // namespace kelmora
