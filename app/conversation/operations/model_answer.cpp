/*
 * Wraps a completion whose text cannot be used in a LanguageModelException that carries the
 * completion's own details, and decodes the leading JSON object of an answer with that same
 * exception as its failure.
 */
#include "app/conversation/operations/model_answer.h"

#include "app/conversation/operations/leading_json_object.h"

namespace kelmora {

LanguageModelException unreadableAnswer(const QString& code, const RawCompletion& completion)
{
    return LanguageModelException(LanguageModelFailure{.code = code,
                                                       .httpStatus = completion.httpStatus,
                                                       .candidateContent = completion.text,
                                                       .rawProviderResponse = completion.rawBody,
                                                       .operation = completion.operation,
                                                       .requestId = completion.requestId});
}

json::Json answerObjectOf(const RawCompletion& completion, const QString& code)
{
    try {
        return decodeLeadingJsonObject(completion.text);
    } catch (const FormatError&) {
        // The decoder's message is dropped here; the caller's code and the whole answer text are
        // what is left to diagnose from.
        throw unreadableAnswer(code, completion);
    }
}

} // namespace kelmora
