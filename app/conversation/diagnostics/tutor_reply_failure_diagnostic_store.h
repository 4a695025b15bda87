#pragma once

#include "base/enum_names.h"
#include "base/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace kelmora {

class QualityEventSink;

enum class TutorReplyFailureEvent { attemptFailed, retriesExhausted, dataSaveFailed };
enum class TutorReplyFailureClass {
    transport,
    timeout,
    http,
    decoding,
    missingRequiredFields,
    productValidation,
    dataPersistence,
};
enum class TutorReplyFailureStage { initial, repair };

template<>
struct EnumNames<TutorReplyFailureEvent> {
    static constexpr std::string_view type = "TutorReplyFailureEvent";
    static constexpr std::array<std::string_view, 3> members{"attemptFailed", "retriesExhausted", "dataSaveFailed"};
};
template<>
struct EnumNames<TutorReplyFailureClass> {
    static constexpr std::string_view type = "TutorReplyFailureClass";
    static constexpr std::array<std::string_view, 7> members{
        "transport", "timeout", "http", "decoding", "missingRequiredFields", "productValidation", "dataPersistence"};
};
template<>
struct EnumNames<TutorReplyFailureStage> {
    static constexpr std::string_view type = "TutorReplyFailureStage";
    static constexpr std::array<std::string_view, 2> members{"initial", "repair"};
};

// The last failure of a tutor reply or of another conversation model call.
struct TutorReplyFailureDiagnostic {
    TutorReplyFailureEvent event = TutorReplyFailureEvent::attemptFailed;
    QString conversationId{};
    TutorReplyFailureClass failureClass = TutorReplyFailureClass::productValidation;
    TutorReplyFailureStage failureStage = TutorReplyFailureStage::initial;
    QString failureCode{};
    qint64 attemptsPerformed = 0;
    qint64 gatewayCalls = 0;
    // From the start of the operation to the failure.
    std::chrono::microseconds duration{0};
    std::optional<int> gatewayResponseStatus{};
    std::optional<int> providerResponseStatus{};
    std::optional<QString> llmStage{};
    std::optional<QString> rawProviderResponse{};
    std::optional<QString> requestId{};
    std::optional<QString> rawInitialResponse{};
    std::optional<QString> repairInstructionSent{};
    std::optional<QString> rawRepairResponse{};
    std::optional<QString> languageModel{};

    // The record's 17 members in their order.
    json::Json toJson() const;
};

// Keeps the latest tutor-reply failure. save() completes when it is kept and fails with the
// file error otherwise.
class TutorReplyFailureDiagnosticStore {
public:
    virtual ~TutorReplyFailureDiagnosticStore() = default;
    virtual QCoro::Task<void> save(TutorReplyFailureDiagnostic diagnostic) = 0;
};

// "tutor-reply-failure-diagnostic.json" in the folder: replaced whole by every save.
class FileTutorReplyFailureDiagnosticStore final : public TutorReplyFailureDiagnosticStore {
public:
    static inline const QString fileName = QStringLiteral("tutor-reply-failure-diagnostic.json");

    explicit FileTutorReplyFailureDiagnosticStore(QString folder);
    QCoro::Task<void> save(TutorReplyFailureDiagnostic diagnostic) override;

private:
    QString path_;
};

// Saves through the store, then reports exhausted retries as a quality event named by the
// failure class. A failed save reports nothing.
class ReportingTutorReplyFailureDiagnosticStore final : public TutorReplyFailureDiagnosticStore {
public:
    // Both must outlive this store.
    ReportingTutorReplyFailureDiagnosticStore(TutorReplyFailureDiagnosticStore& store, QualityEventSink& qualityEvents);
    QCoro::Task<void> save(TutorReplyFailureDiagnostic diagnostic) override;

private:
    TutorReplyFailureDiagnosticStore* store_;
    QualityEventSink* qualityEvents_;
};

} // namespace kelmora
