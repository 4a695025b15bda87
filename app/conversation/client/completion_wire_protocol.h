#pragma once

#include "app/conversation/client/daily_limit_scope.h"
#include "base/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kelmora {

// One chat message of a completion request: "role" ("system", "user" or "assistant") and its text.
struct LanguageModelMessage {
    QString role{};
    QString content{};

    bool operator==(const LanguageModelMessage&) const = default;
};

// The names a failure of one completion call carries.
struct CompletionCallIds {
    QString operation{};
    QString requestId{};
};

// What one completion request sends.
struct CompletionRequestBody {
    QString model{};
    QList<LanguageModelMessage> messages{};
    QString requestId{};
};

// The body of <base>/language-model/complete: compact JSON with the keys "model", "messages",
// "temperature" (the integer 0), "response_format" ({"type":"json_object"}), "stream" (false) and
// "request_id", in this order.
QByteArray encodeCompletionBody(const CompletionRequestBody& body);

// The sum of the messages' content lengths, in UTF-16 units.
qint64 inputCharacters(const QList<LanguageModelMessage>& messages);

// A successful answer, decoded: its top-level object, its raw text and status, and the seconds
// of X-KL-Remaining-Seconds when that was a decimal integer.
struct ProviderResponse {
    json::Json object{};
    QString body{};
    int httpStatus = 0;
    std::optional<qint64> remainingSeconds{};
};

// The model's text of a successful answer (trimmed), with what the operations copy into their
// results and diagnostics.
struct RawCompletion {
    QString text{};
    QString rawBody{};
    int httpStatus = 0;
    QString operation{};
    QString requestId{};
};

// The body of any answer as strict UTF-8; a malformed sequence is a FormatError.
QString answerBodyText(const QByteArray& body);

// A 2xx answer's body as its top-level object. A blank body or one that is no object fails with
// LanguageModelException invalid_json keeping the body; text that is no JSON with a FormatError.
json::Json decodeSuccessfulBody(const QString& body, const CompletionCallIds& ids);

// A decimal integer, with an optional sign and surrounding white space; beyond the 64-bit range
// it stops at the range's end. Nothing for anything else.
std::optional<qint64> parseRemainingSeconds(QByteArrayView header);

// The scope of the service's daily-limit refusal: status 429 with a JSON object whose "error" is
// "daily_limit_reached"; "scope" "service" is the service's, anything else the device's.
// Nothing for any other answer, also for one that does not decode.
std::optional<DailyLimitScope> dailyLimitScopeOf(int status, const QString& body);

// The first choice's text: model_response_truncated for "finish_reason" "length", else
// invalid_model_response without a usable non-blank "message"."content".
RawCompletion completionOf(const ProviderResponse& response, const CompletionCallIds& ids);

} // namespace kelmora
