/*
 * Builds the role-tagged messages of a language model request, measures a request in characters
 * and messages, and trims required input, refusing text that is blank.
 */
#include "app/conversation/prompts/prompt_message.h"

#include "app/conversation/client/language_model_exception.h"
#include "base/text.h"

namespace kelmora {

LanguageModelMessage asSystem(QString content)
{
    return {QStringLiteral("system"), std::move(content)};
}

LanguageModelMessage asAssistant(QString content)
{
    return {QStringLiteral("assistant"), std::move(content)};
}

LanguageModelMessage asUser(QString content)
{
    return {QStringLiteral("user"), std::move(content)};
}

RequestSize sizeOf(const PromptMessages& messages)
{
    return {inputCharacters(messages), messages.size()};
}

QString requiredTrimmedText(QStringView text)
{
    QString trimmed = text::trim(text);
    // The test runs on the trimmed copy, so text made only of spaces fails just as empty text
    // does.
    if (trimmed.isEmpty())
        throw LanguageModelException(LanguageModelFailure{.code = QStringLiteral("invalid_input")});
    return trimmed;
}

} // namespace kelmora
