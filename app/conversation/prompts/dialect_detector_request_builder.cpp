/*
 * Builds the two-message request that has a learner's messages searched for dialect differences.
 * The system text comes from the learner language's table row and the user text is JSON put
 * together by hand. The system text is built first, so a language without a row throws before any
 * JSON is written.
 */
#include "app/conversation/prompts/dialect_detector_request_builder.h"

#include "app/conversation/prompts/compact_json_writer.h"
#include "app/conversation/prompts/prompt_tables.h"
#include "app/learner_language/learner_language_names.h"
#include "app/texts/text_placeholders.h"
#include "base/errors.h"

namespace kelmora {

QString dialectDetectorSystemPromptFor(const Locale& learnerLanguage)
{
    const QString tag = LearnerLanguageNames::tagOf(learnerLanguage);
    const PromptTables& tables = promptTables();
    const auto found = tables.dialectDetectorRows.constFind(tag);
    if (found == tables.dialectDetectorRows.cend())
        throw StateError(QStringLiteral("No dialect detector prompt for ") + tag);
    // The row is looked up by tag, while the prompt itself shows the language's English name.
    TextParameters values{
        {QStringLiteral("learners"), found->learners},
        {QStringLiteral("language"), LearnerLanguageNames::englishName(learnerLanguage)},
        {QStringLiteral("meaning_form"), found->meaningForm},
        {QStringLiteral("template"), found->meaningTemplate},
        {QStringLiteral("rule"), found->rule},
    };
    // Placeholders are numbered from 1, so a row with three examples fills example_1 to example_3.
    for (qsizetype i = 0; i < found->examples.size(); ++i)
        values.insertOrAssign(QStringLiteral("example_%1").arg(i + 1), found->examples[i]);
    return fillPlaceholders(tables.instruction(instruction_keys::dialectDetectorPrompt), values);
}

QString DialectDetectorRequestBuilder::jsonString(QStringView text)
{
    return jsonStringLiteral(text);
}

QString DialectDetectorRequestBuilder::userMessage(const DialectDetectionRequest& request)
{
    QStringList items;
    for (qsizetype i = 0; i < request.messages.size(); ++i) {
        const DialectDetectionMessage& message = request.messages[i];
        // Only the learner's text goes through jsonString, which adds its own quotation marks; the
        // channel is an enumeration name and is quoted here.
        items.append(QStringLiteral("{\"n\": ") + QString::number(i + 1) + QStringLiteral(", \"channel\": \"")
                     + memberName(message.channel) + QStringLiteral("\", \"text\": ") + jsonString(message.text)
                     + u'}');
    }
    // With no messages the join is empty and the array is written as []. A variety other than us
    // is written as UK.
    return QStringLiteral("{\"appVariety\": \"")
        + (request.appVariety == EnglishDialect::us ? QStringLiteral("US") : QStringLiteral("UK"))
        + QStringLiteral("\", \"messages\": [") + items.join(QStringLiteral(", ")) + QStringLiteral("]}");
}

PromptMessages DialectDetectorRequestBuilder::messages(const DialectDetectionRequest& request,
                                                       const Locale& learnerLanguage)
{
    return {asSystem(dialectDetectorSystemPromptFor(learnerLanguage)), asUser(userMessage(request))};
}

} // namespace kelmora
