/*
 * Builds the training instruction by setting the localized name of the finish action between two
 * table texts.
 */
#include "app/conversation/prompts/training_instruction.h"

#include "app/conversation/prompts/prompt_tables.h"
#include "app/texts/app_localizations_lookup.h"

namespace kelmora {

QString trainingFinishButtonName(const Locale& learnerLanguage)
{
    return lookupAppLocalizations(learnerLanguage)->conversationFinishTrainingAction();
}

QString trainingConversationInstructionFor(const Locale& learnerLanguage)
{
    const PromptTables& tables = promptTables();
    // The pieces are joined with nothing between them, so the table texts must carry any space or
    // quotation mark around the name.
    return tables.instruction(instruction_keys::trainingInstructionFirstPart)
        + trainingFinishButtonName(learnerLanguage)
        + tables.instruction(instruction_keys::trainingInstructionSecondPart);
}

} // namespace kelmora
