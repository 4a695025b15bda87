/*
 * Gives tests the real model operations and their HTTP client, joined to a loopback service and to
 * sinks that record or ignore what they get. A test scripts the service with answerAll, starts an
 * operation and hands its task to settle, which waits for it and moves the virtual clock so that
 * waits on that clock can end. Afterwards the test reads the requests back through requestBody or
 * looks at the recorders, which keep filling until the test ends. LoopbackModelOperations wires
 * the same parts without a test fixture, with the clock and the usage sink supplied by its owner.
 */
#pragma once

#include "app/channels/contracts/device_identifier_source.h"
#include "app/conversation/client/llm_attempt_record.h"
#include "app/conversation/client/worker_language_model_api.h"
#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "app/conversation/operations/tutoring_service_operations.h"
#include "app/core/diagnostics/quality_event.h"
#include "tests/support/conversation_session_world.h"
#include "tests/support/loopback_tutoring_service.h"
#include "tests/support/prompt_tables_loaded.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace kelmora::test {

class FixedDeviceIdentifier final : public DeviceIdentifierSource {
public:
    // Finishes without suspending and gives the same 64 characters on each call, so this part of a
    // request does not depend on the machine.
    QCoro::Task<QString> deviceIdentifierHash() override { co_return QString(64, u'a'); }
};

class IgnoredQualityEvents final : public QualityEventSink {
public:
    void report(const QualityEvent&) override { }
};

class IgnoredDailyUsage final : public DailyUsageSink {
public:
    void remainingSecondsObserved(qint64, const std::optional<QString>&) override { }
    void limitReached(DailyLimitScope) override { }
};

// Keeps the records in the order they arrive, so index 0 is the oldest. The list is not cleared
// between calls: a second operation in the same test adds to the count of the first.
class RecordingAttemptRecorder final : public LlmAttemptRecorder {
public:
    QCoro::Task<bool> record(LlmAttemptRecord record, LlmCallContext) override
    {
        records.append(std::move(record));
        co_return true;
    }
    QList<LlmAttemptRecord> records;
};

// Keeps what the name extraction leaves; saves fail when told to.
class RecordingProfileExtractionStore final : public ProfileExtractionFailureDiagnosticStore {
public:
    QCoro::Task<void> save(ProfileExtractionFailureDiagnostic diagnostic) override
    {
        // Thrown before the append, so a failed save leaves no entry. As this is a coroutine, the
        // error reaches the code that awaits the task, not the call itself.
        if (failSaves)
            throw StateError(QStringLiteral("disk full"));
        saved.append(std::move(diagnostic));
        co_return;
    }
    // The field argument is dropped; an entry pairs the input with its attempt record.
    QCoro::Task<void> saveAttempt(ProfileExtractionField, QString input, LlmAttemptRecord record) override
    {
        attempts.append({std::move(input), std::move(record)});
        co_return;
    }
    void recordAccepted(ProfileExtractionAccepted value) override { accepted.append(std::move(value)); }
    // This and the lookups below it find nothing, whatever was saved, so tests must read the lists
    // instead.
    std::optional<QString> rawModelResponseFor(ProfileExtractionField, const QString&) const override { return {}; }
    std::optional<QString> rawProviderResponseFor(ProfileExtractionField, const QString&) const override { return {}; }
    std::optional<int> gatewayResponseStatusFor(ProfileExtractionField, const QString&) const override { return {}; }
    std::optional<QString> llmStageFor(ProfileExtractionField, const QString&) const override { return {}; }

    bool failSaves = false;
    QList<ProfileExtractionFailureDiagnostic> saved;
    QList<QPair<QString, LlmAttemptRecord>> attempts;
    QList<ProfileExtractionAccepted> accepted;
};

// The real model operations, for a learner whose language is Polish, on the client against the
// loopback stand-in: what a whole turn runs on.
struct LoopbackModelOperations {
    // The clock and the usage sink stay the caller's and must live as long as this object. The
    // language is fixed to Polish, so a missing language cannot be tried here.
    LoopbackModelOperations(Clock& clock, DailyUsageSink& dailyUsage)
        : api(service.baseUrl(), {clock, device, quality, dailyUsage})
        , operations(
              ModelOperationServices{api, clock, recorder, profileStore, [] { return Locale(QStringLiteral("pl")); }})
    {
    }

    // The operations as the model work of a session.
    ConversationModelWork work()
    {
        // One object fills all four roles, so their calls share one client, one service and one
        // recorder.
        return {.replies = operations, .repair = operations, .splitter = operations, .detector = operations};
    }

    // Members are built in this order, whatever the initialiser list says: api needs the address
    // of a service that already exists, and operations needs api and both recorders.
    LoopbackTutoringService service;
    FixedDeviceIdentifier device;
    IgnoredQualityEvents quality;
    RecordingAttemptRecorder recorder;
    RecordingProfileExtractionStore profileStore;
    WorkerLanguageModelApi api;
    TutoringServiceOperations operations;
};

// The operations on the real client against the loopback stand-in, on a virtual clock.
class ModelOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { loadAppPromptTables(); }

    // A chat completion whose message content is the text.
    static QByteArray completionOf(const QString& content)
    {
        // The content goes in as a string, so a JSON answer is encoded twice, once by the test and
        // once here. That keeps its spacing and key order exactly as the test wrote them.
        json::Json body
            = {{"usage", {{"prompt_cache_miss_tokens", 100}, {"completion_tokens", 20}}},
               {"choices",
                json::Json::array({{{"message", {{"role", "assistant"}, {"content", json::toUtf8(content)}}},
                                    {"finish_reason", "stop"}}})}};
        return json::encode(body);
    }
    static LoopbackResponse answer(const QString& content)
    {
        return LoopbackResponse::json(200, completionOf(content));
    }

    // Answers every completion request in turn, the last one repeated.
    void answerAll(QList<LoopbackResponse> responses)
    {
        service.route(QString::fromLatin1(LoopbackTutoringService::completionPath), std::move(responses));
    }

    // Runs the task to its end, moving the clock 2 s whenever it waits for more than the
    // stand-in's answer.
    template<typename T>
    T settle(QCoro::Task<T> task)
    {
        TaskProbe<T> probe(std::move(task));
        // At most 60 rounds, each waiting up to 150 ms of real time: a task that hangs gives up
        // after about 9 s, with the virtual clock 120 s further on.
        for (int round = 0; round < 60 && !probe.isDone(); ++round) {
            // Real waiting comes first, so an answer already on its way can arrive before virtual
            // time moves. Advancing at once could run a request into its timeout.
            if (!waitUntil([&] { return probe.isDone(); }, std::chrono::milliseconds(150)))
                clock.advance(std::chrono::seconds(2));
        }
        if (!probe.isDone())
            throw std::runtime_error("The operation did not end");
        // The original exception is thrown again in the test, which lets EXPECT_THROW and
        // failureOfSettled see its real type.
        if (probe.failed())
            std::rethrow_exception(probe.failure());
        if constexpr (!std::is_void_v<T>)
            return probe.takeValue();
    }

    template<typename T>
    std::optional<LanguageModelException> failureOfSettled(QCoro::Task<T> task)
    {
        // Other exception types pass through to the test. Success marks the test as failed and
        // gives nothing, so callers check the result before they read it.
        try {
            settle(std::move(task));
            ADD_FAILURE() << "the operation succeeded";
        } catch (const LanguageModelException& error) {
            return error;
        }
        return std::nullopt;
    }

    // The system message of each completion request, in order.
    QStringList systemMessages() const
    {
        QStringList messages;
        // A request without a system message gives an empty string, so positions still match those
        // of the requests.
        for (const LoopbackRequest& request : service.requests())
            messages.append(request.firstSystemMessage().value_or(QString()));
        return messages;
    }

    // The index counts from 0 over the whole test, retries included, and must be below the number
    // of requests received.
    json::Json requestBody(qsizetype index) const { return json::decode(service.requests().at(index).body); }

    std::optional<Locale> learnerLanguage = Locale(QStringLiteral("pl"));
    LoopbackTutoringService service;
    VirtualClock clock;
    FixedDeviceIdentifier device;
    IgnoredQualityEvents quality;
    IgnoredDailyUsage daily;
    RecordingAttemptRecorder recorder;
    RecordingProfileExtractionStore profileStore;
    // Uses the members above it, so it has to stay below them.
    WorkerLanguageModelApi api{service.baseUrl(), {clock, device, quality, daily}};
    // The language is read from the fixture when an operation asks for it, so a test can reset
    // learnerLanguage after construction and get a StateError from the next call.
    TutoringServiceOperations operations{ModelOperationServices{api, clock, recorder, profileStore, [this] {
                                                                    if (!learnerLanguage)
                                                                        throw StateError(
                                                                            QStringLiteral("learner_language_not_set"));
                                                                    return *learnerLanguage;
                                                                }}};
};

} // namespace kelmora::test
