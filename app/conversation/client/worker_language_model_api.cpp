/*
 * Sends one completion call to the tutoring service and turns the outcome into a RawCompletion or
 * a LanguageModelException. complete() makes the call's ids and encodes the body, post() maps
 * failures of the exchange to codes, and exchange() does the HTTP work from device hash to decoded
 * answer. Along the way exchange() tells the daily-usage sink about limits and remaining seconds,
 * and complete() books token usage.
 */
#include "app/conversation/client/worker_language_model_api.h"

#include "app/channels/contracts/device_identifier_source.h"
#include "app/conversation/client/daily_limit_scope.h"
#include "app/conversation/client/epoch_microsecond_ids.h"
#include "app/conversation/client/http_post.h"
#include "app/conversation/client/tutoring_service_request.h"
#include "app/core/diagnostics/quality_event.h"
#include "app/learner_language/learner_language_source.h"
#include "base/clock.h"
#include "base/saturating_integer.h"

namespace kelmora {

namespace {

QUrl checkedBaseUrl(QUrl url)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ArgumentError(QStringLiteral("baseUrl"), QStringLiteral("Invalid Worker URL"), url.toString());
    return url;
}

LanguageModelException failureOfCall(QString code, const CompletionCallIds& ids)
{
    return LanguageModelException(
        LanguageModelFailure{.code = std::move(code), .operation = ids.operation, .requestId = ids.requestId});
}

QString httpCode(int status)
{
    // The "http_" prefix is what llmFailureClassOf() looks for, so changing it would move these
    // failures to another class. Status 429 gives "http_429".
    return QStringLiteral("http_") + QStringLiteral("%1").arg(status, 3, 10, QLatin1Char('0'));
}

} // namespace

WorkerLanguageModelApi::WorkerLanguageModelApi(QUrl baseUrl, WorkerLanguageModelApiServices services)
    : baseUrl_(checkedBaseUrl(std::move(baseUrl)))
    , services_(services)
{
    completionUrl_ = baseUrl_;
    // Appends to the base path instead of replacing it: a base path of "/api" becomes
    // "/api/language-model/complete". The base path should therefore have no trailing slash, or
    // the result contains a double one.
    completionUrl_.setPath(baseUrl_.path() + QStringLiteral("/language-model/complete"));
}

std::unique_ptr<WorkerLanguageModelApi> WorkerLanguageModelApi::fromEnvironment(WorkerLanguageModelApiServices services)
{
    return std::make_unique<WorkerLanguageModelApi>(tutoringServiceBaseUrl(), services);
}

void WorkerLanguageModelApi::useLearnerLanguageSource(const LearnerLanguageSource& source)
{
    learnerLanguageSource_ = &source;
}

const Locale& WorkerLanguageModelApi::learnerLanguage() const
{
    // The QPointer becomes null when the source object is destroyed, so a source that has gone
    // away raises the same StateError as one that was not set.
    if (!learnerLanguageSource_)
        throw StateError(QStringLiteral("learner_language_not_set"));
    return learnerLanguageSource_->locale();
}

QCoro::Task<RawCompletion> WorkerLanguageModelApi::complete(CompletionCall call, LlmCallContext context)
{
    // The same ids go into the body and into the failures raised for this call, so a failure can
    // be matched to its request.
    const CompletionCallIds ids{call.operation, epochMicrosecondId(QStringLiteral("llm-"), services_.clock)};
    // Read once, so that the request and the usage booked for it name the same model.
    const QString modelId = context.activeModelId();
    QByteArray body = encodeCompletionBody(CompletionRequestBody{modelId, call.messages, ids.requestId});
    const ProviderResponse response
        = co_await post(std::move(body), ids, call.phaseTimeout.value_or(defaultPhaseTimeout));

    // Booked before the answer is judged: a rejected answer still cost its tokens.
    const json::Json* usageValue = json::findMember(response.object, "usage");
    const std::optional<ModelUsage> usage = usageValue ? modelUsageFromProvider(*usageValue, modelId) : std::nullopt;
    if (usage && context.usageCollector) {
        context.usageCollector->add(*usage);
        if (call.operation == QLatin1String("tutor_initial")) {
            // Input tokens are cache hits plus misses: 300 hits and 700 misses count as 1000. The
            // saturating sum clamps at the type's limit instead of overflowing.
            context.usageCollector->addRequestMeasurement(
                {.inputCharacters = inputCharacters(call.messages),
                 .inputTokens = saturatingAdd(usage->cacheHitTokens, usage->cacheMissTokens)});
        }
    }
    // Runs outside post()'s handlers, so an exception from judging the answer reaches the caller
    // with its own code.
    co_return completionOf(response, ids);
}

QCoro::Task<ProviderResponse> WorkerLanguageModelApi::post(QByteArray body, CompletionCallIds ids,
                                                           std::chrono::milliseconds phaseTimeout)
{
    try {
        // The co_await has to stay inside the try: the exchange's exception is rethrown at this
        // point, and returning the task unawaited would bypass the handlers below.
        co_return co_await exchange(std::move(body), ids, phaseTimeout);
    } catch (const LanguageModelException&) {
        // These already carry their code and perhaps an HTTP status and body. Without this clause
        // the catch-all would turn an "http_429" into "worker_transport".
        throw;
    } catch (const HttpPhaseTimeout&) {
        throw failureOfCall(QStringLiteral("worker_timeout"), ids);
    } catch (const FormatError&) {
        throw failureOfCall(QStringLiteral("invalid_json"), ids);
    } catch (...) {
        // Refused or reset connections, TLS and protocol failures alike.
        throw failureOfCall(QStringLiteral("worker_transport"), ids);
    }
}

QCoro::Task<ProviderResponse> WorkerLanguageModelApi::exchange(QByteArray body, CompletionCallIds ids,
                                                               std::chrono::milliseconds phaseTimeout)
{
    QString deviceHash;
    try {
        // Has its own try because post() would otherwise report a failed device lookup as a
        // transport failure. Nothing has been sent at this point.
        deviceHash = co_await services_.deviceIdentifier.deviceIdentifierHash();
    } catch (...) {
        throw failureOfCall(QStringLiteral("device_identifier_unavailable"), ids);
    }
    // Converted to local time before the date is taken: 23:30 UTC on 9 January is sent as 10
    // January at UTC+2.
    const QNetworkRequest request
        = tutoringServiceRequest(completionUrl_, deviceHash, services_.clock.now().toLocalTime().date());
    const HttpAnswer answer
        = co_await postWithPhaseTimeouts(network_, request, std::move(body), services_.clock, phaseTimeout);
    const QString bodyText = answerBodyText(answer.body);

    if (answer.status < 200 || answer.status > 299) {
        const std::optional<DailyLimitScope> scope = dailyLimitScopeOf(answer.status, bodyText);
        // Must come before the throw, which ends the exchange. Other failing statuses have no
        // scope and are only thrown.
        if (scope)
            reportDailyLimit(*scope);
        throw LanguageModelException(LanguageModelFailure{.code = httpCode(answer.status),
                                                          .httpStatus = answer.status,
                                                          .rawProviderResponse = bodyText,
                                                          .operation = ids.operation,
                                                          .requestId = ids.requestId,
                                                          .dailyLimitScope = scope});
    }

    ProviderResponse response{decodeSuccessfulBody(bodyText, ids), bodyText, answer.status, std::nullopt};
    if (const auto header = answer.header(QByteArrayLiteral("X-KL-Remaining-Seconds")))
        response.remainingSeconds = parseRemainingSeconds(*header);
    // Only a successful answer gets this far. A missing X-KL-Remaining-Seconds header, or one that
    // parses to nothing, leaves the sink untouched, while a missing X-KL-Day still reports the
    // seconds, without a day.
    if (response.remainingSeconds) {
        const auto day = answer.header(QByteArrayLiteral("X-KL-Day"));
        services_.dailyUsage.remainingSecondsObserved(*response.remainingSeconds,
                                                      day ? std::optional(QString::fromUtf8(*day)) : std::nullopt);
    }
    co_return response;
}

void WorkerLanguageModelApi::reportDailyLimit(DailyLimitScope scope)
{
    // Any scope other than service is reported as "daily_limit_device", so a new DailyLimitScope
    // value would need its own case here.
    services_.qualityEvents.report(QualityEvent{QualityEventKind::dailyLimitReached,
                                                scope == DailyLimitScope::service
                                                    ? QStringLiteral("daily_limit_service")
                                                    : QStringLiteral("daily_limit_device")});
    services_.dailyUsage.limitReached(scope);
}

} // namespace kelmora
