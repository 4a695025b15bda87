/*
 * Pairs the fixed splitting instruction from the prompt tables, as the system message, with the
 * text to split, which is passed on untrimmed.
 */
#include "app/conversation/prompts/paragraph_split_request_builder.h"

#include "app/conversation/prompts/prompt_tables.h"

namespace kelmora {

QString ParagraphSplitRequestBuilder::userMessage(const QString& text)
{
    return QStringLiteral("Text: ") + text;
}

PromptMessages ParagraphSplitRequestBuilder::messages(const QString& text)
{
    return {asSystem(promptTables().instruction(instruction_keys::paragraphSplitInstruction)),
            asUser(userMessage(text))};
}

} // namespace kelmora
