#pragma once

#include "app/conversation/client/language_model_completions.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace kelmora {

class Clock;
class DailyUsageSink;
class DeviceIdentifierSource;
class LearnerLanguageSource;
class Locale;
class QualityEventSink;

// The services the tutoring-service client reports to and reads from; all must outlive it.
struct WorkerLanguageModelApiServices {
    Clock& clock;
    DeviceIdentifierSource& deviceIdentifier;
    QualityEventSink& qualityEvents;
    DailyUsageSink& dailyUsage;
};

// The client of the tutoring service's completion endpoint, <base>/language-model/complete, over
// HTTP. Each phase of a POST (request, response head, body) has its own time-out on the clock;
// redirects are answers, never followed. Every failure becomes a LanguageModelException:
// worker_timeout, worker_transport, invalid_json, device_identifier_unavailable, http_NNN (with
// the daily-limit scope of a 429 refusal), model_response_truncated or invalid_model_response.
// UI thread only.
class WorkerLanguageModelApi final : public LanguageModelCompletions {
public:
    static constexpr std::chrono::milliseconds defaultPhaseTimeout{20'000};
    static constexpr std::chrono::milliseconds paragraphSplitPhaseTimeout{5'000};

    // The base URL must have a scheme, http or https, and a host: otherwise ArgumentError
    // ("baseUrl", "Invalid Worker URL", the value).
    WorkerLanguageModelApi(QUrl baseUrl, WorkerLanguageModelApiServices services);

    // On the build's tutoring service.
    static std::unique_ptr<WorkerLanguageModelApi> fromEnvironment(WorkerLanguageModelApiServices services);

    const QUrl& baseUrl() const noexcept { return baseUrl_; }

    // Set once the learner-language service exists; prompts that name the learner's language read it.
    void useLearnerLanguageSource(const LearnerLanguageSource& source);
    // The source's current language; StateError "learner_language_not_set" without a source.
    const Locale& learnerLanguage() const;

    QCoro::Task<RawCompletion> complete(CompletionCall call, LlmCallContext context) override;

private:
    QCoro::Task<ProviderResponse> post(QByteArray body, CompletionCallIds ids, std::chrono::milliseconds phaseTimeout);
    QCoro::Task<ProviderResponse> exchange(QByteArray body, CompletionCallIds ids,
                                           std::chrono::milliseconds phaseTimeout);
    void reportDailyLimit(DailyLimitScope scope);

    QUrl baseUrl_;
    QUrl completionUrl_;
    WorkerLanguageModelApiServices services_;
    QPointer<const LearnerLanguageSource> learnerLanguageSource_;
    QNetworkAccessManager network_;
};

} // namespace kelmora
