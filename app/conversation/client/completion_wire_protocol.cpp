/*
 * Converts between the client's types and the service's JSON. Outgoing messages become one request
 * body; an incoming body is first turned into text, then decoded to an object, and completionOf
 * picks the model's text out of a ProviderResponse holding both. Refusals and the remaining-time
 * header have parsers of their own, which answer with an empty optional instead of throwing when
 * the input does not fit. The functions share no state.
 */
#include "app/conversation/client/completion_wire_protocol.h"

#include "app/conversation/client/language_model_exception.h"
#include "base/saturating_integer.h"
#include "base/text.h"

#include <limits>

namespace kelmora {

QByteArray encodeCompletionBody(const CompletionRequestBody& body)
{
    json::Json messages = json::Json::array();
    for (const LanguageModelMessage& message : body.messages) {
        json::Json entry = json::Json::object();
        entry["role"] = json::toUtf8(message.role);
        entry["content"] = json::toUtf8(message.content);
        messages.push_back(std::move(entry));
    }
    json::Json object = json::Json::object();
    object["model"] = json::toUtf8(body.model);
    object["messages"] = std::move(messages);
    object["temperature"] = 0;
    object["response_format"] = json::Json{{"type", "json_object"}};
    object["stream"] = false;
    object["request_id"] = json::toUtf8(body.requestId);
    return json::encode(object);
}

// Adds with saturation, so an extreme total stays at the end of the 64-bit range instead of
// wrapping to a negative count.
qint64 inputCharacters(const QList<LanguageModelMessage>& messages)
{
    qint64 characters = 0;
    for (const LanguageModelMessage& message : messages)
        characters = saturatingAdd(characters, message.content.size());
    return characters;
}

QString answerBodyText(const QByteArray& body)
{
    // The view is built from pointer and size, so a zero byte inside the body does not cut the
    // text short.
    return json::toQString(std::string_view(body.constData(), std::size_t(body.size())));
}

json::Json decodeSuccessfulBody(const QString& body, const CompletionCallIds& ids)
{
    const auto invalidJson = [&] {
        return LanguageModelException(LanguageModelFailure{.code = QStringLiteral("invalid_json"),
                                                           .rawProviderResponse = body,
                                                           .operation = ids.operation,
                                                           .requestId = ids.requestId});
    };
    // Checked before decoding, so that a blank body ends as invalid_json with the call's ids and
    // not as the decoder's FormatError.
    if (text::isBlank(body))
        throw invalidJson();
    json::Json value = json::decode(body.toUtf8());
    // Valid JSON of another shape, such as "[1]" or "null", gets this far and is refused here,
    // because callers look up members by name.
    if (!value.is_object())
        throw invalidJson();
    return value;
}

std::optional<qint64> parseRemainingSeconds(QByteArrayView header)
{
    const QByteArrayView digits = header.trimmed();
    qsizetype position = 0;
    bool negative = false;
    if (!digits.isEmpty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        position = 1;
    }
    // Nothing is left after the optional sign: an empty header, or a lone "-" or "+".
    if (position == digits.size())
        return std::nullopt;
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    for (; position < digits.size(); ++position) {
        const char digit = digits[position];
        if (digit < '0' || digit > '9')
            return std::nullopt;
        // Tests for overflow before multiplying. With value 922337203685477580 the digit 7 still
        // fits exactly, while 8 gives the limit; once there, each further digit keeps it there.
        value = value > (limit - (digit - '0')) / 10 ? limit : value * 10 + (digit - '0');
    }
    // The magnitude never exceeds the maximum, so negating it cannot overflow; a huge negative
    // number ends one above the type's minimum.
    return negative ? -value : value;
}

std::optional<DailyLimitScope> dailyLimitScopeOf(int status, const QString& body)
{
    if (status != 429)
        return std::nullopt;
    try {
        const json::Json value = json::decode(body.toUtf8());
        const json::Json* error = json::findMember(value, "error");
        if (!error || *error != "daily_limit_reached")
            return std::nullopt;
        const json::Json* scope = json::findMember(value, "scope");
        // A refusal without a scope, or with an unknown one, counts as the device's.
        return scope && *scope == "service" ? DailyLimitScope::service : DailyLimitScope::device;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

RawCompletion completionOf(const ProviderResponse& response, const CompletionCallIds& ids)
{
    // Prepared up front because both ways of failing share it; only the truncated case changes the
    // code and adds the partial text.
    LanguageModelFailure failure{.code = QStringLiteral("invalid_model_response"),
                                 .httpStatus = response.httpStatus,
                                 .rawProviderResponse = response.body,
                                 .operation = ids.operation,
                                 .requestId = ids.requestId};
    const json::Json* choices = json::findMember(response.object, "choices");
    if (choices && choices->is_array() && !choices->empty() && choices->front().is_object()) {
        const json::Json& choice = choices->front();
        std::optional<QString> content;
        const json::Json* message = json::findMember(choice, "message");
        if (const json::Json* text = message ? json::findMember(*message, "content") : nullptr;
            text && text->is_string())
            content = json::toQString(text->get_ref<const std::string&>());
        const json::Json* finishReason = json::findMember(choice, "finish_reason");
        // Tested before the content is accepted: a text cut off at the length limit may look
        // usable, but must not be returned as complete. What arrived travels in candidateContent,
        // untrimmed, or empty when there was no string content.
        if (finishReason && *finishReason == "length") {
            failure.code = QStringLiteral("model_response_truncated");
            failure.candidateContent = content;
            throw LanguageModelException(std::move(failure));
        }
        if (content && !text::isBlank(*content))
            return RawCompletion{text::trim(*content), response.body, response.httpStatus, ids.operation,
                                 ids.requestId};
    }
    throw LanguageModelException(std::move(failure));
}

} // namespace kelmora
