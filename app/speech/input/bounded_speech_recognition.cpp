#include "app/speech/input/bounded_speech_recognition.h"

#include "app/channels/contracts/external_capability_failure.h"
#include "app/speech/input/speech_recognition_failure_diagnostic_store.h"
#include "base/clock.h"
#include "base/detached_task.h"
#include "base/shared_completion.h"

#include <functional>
#include <optional>

namespace kelmora {

struct BoundedSpeechRecognition::State {
    SpeechRecognition* recognition;
    SpeechRecognitionFailureDiagnosticStore* diagnostics;
    Clock* clock;
    SpeechRecognitionLimits limits;
    qint64 startGeneration = 0;
    std::optional<std::chrono::milliseconds> stopwatchStart{};
    bool alive = true;
};

namespace {

using StatePointer = std::shared_ptr<BoundedSpeechRecognition::State>;
// The value of a step that has none (QCoro's tasks reserve std::monostate).
struct Nothing { };

std::chrono::milliseconds roundedUp(std::chrono::microseconds duration)
{
    return std::chrono::ceil<std::chrono::milliseconds>(duration);
}

// A step and its deadline; the step's value or failure, or nothing once the deadline passed.
template<typename T>
struct Race {
    SharedCompletion<std::optional<T>> outcome;
    bool expired = false;
};

template<typename T>
struct BoundedCall {
    QString stage;
    std::chrono::microseconds deadline{};
    QCoro::Task<T> operation;
    QString reason;
    // Asked when the step succeeds after its deadline: whether to release the session again.
    std::function<bool()> releaseWhenLate{};
    bool releaseOnTimeout = true;
};

QCoro::Task<Nothing> asValue(QCoro::Task<void> task)
{
    co_await task;
    co_return Nothing{};
}

QCoro::Task<void> saveQuietly(StatePointer state, SpeechRecognitionFailureDiagnostic diagnostic)
{
    if (!state->alive)
        co_return;
    try {
        auto saving = state->diagnostics->save(std::move(diagnostic));
        co_await std::move(saving);
    } catch (...) {
        // A diagnostic never changes what the caller of a step receives.
    }
}

template<typename T>
QCoro::Task<void> expireAfter(StatePointer state, std::chrono::microseconds deadline, std::shared_ptr<Race<T>> race)
{
    co_await state->clock->delay(roundedUp(deadline));
    if (race->outcome.isCompleted())
        co_return;
    race->expired = true;
    race->outcome.complete(std::nullopt);
}

QCoro::Task<void> releaseSession(StatePointer state);

template<typename T>
QCoro::Task<void> watch(StatePointer state, QCoro::Task<T> operation, std::shared_ptr<Race<T>> race,
                        std::function<bool()> releaseWhenLate)
{
    try {
        T value = co_await operation;
        if (!race->expired) {
            race->outcome.complete(std::optional<T>(std::move(value)));
        } else if (releaseWhenLate && state->alive && releaseWhenLate()) {
            runDetached(releaseSession(state), QStringLiteral("bounded_speech_recognition.release"));
        }
    } catch (...) {
        // A late failure is nobody's concern any more.
        if (!race->expired)
            race->outcome.fail(std::current_exception());
    }
}

template<typename T>
QCoro::Task<std::optional<T>> race(StatePointer state, QCoro::Task<T> operation, std::chrono::microseconds deadline,
                                   std::function<bool()> releaseWhenLate)
{
    const auto running = std::make_shared<Race<T>>();
    runDetached(watch(state, std::move(operation), running, std::move(releaseWhenLate)),
                QStringLiteral("bounded_speech_recognition.watch"));
    runDetached(expireAfter(state, deadline, running), QStringLiteral("bounded_speech_recognition.deadline"));
    co_return co_await running->outcome;
}

// Cancels the host session under the cancel limit; nothing of it is waited for or reported.
QCoro::Task<void> releaseSession(StatePointer state)
{
    if (!state->alive)
        co_return;
    try {
        auto cancelling = race(state, asValue(state->recognition->cancel()), state->limits.cancel, {});
        co_await std::move(cancelling);
    } catch (...) {
    }
}

QCoro::Task<void> recordTimeoutOf(StatePointer state, SpeechRecognitionTimeout timeout, QString stage)
{
    SpeechRecognitionFailureDiagnostic diagnostic{
        .failure = SpeechRecognitionFailure::fromNativeCode(timeout.code(), stage),
        .waited = timeout.waited(),
    };
    auto saving = saveQuietly(std::move(state), std::move(diagnostic));
    co_await std::move(saving);
}

QCoro::Task<void> recordAttempts(StatePointer state, QList<SpeechRecognitionAttemptRecord> attempts)
{
    for (const SpeechRecognitionAttemptRecord& record : attempts) {
        SpeechRecognitionFailureDiagnostic diagnostic{
            .failure = SpeechRecognitionFailure::fromNativeCode(record.code, QStringLiteral("stop")),
            .attempt = record.attempt,
        };
        auto saving = saveQuietly(state, std::move(diagnostic));
        co_await std::move(saving);
    }
}

template<typename T>
QCoro::Task<T> bounded(StatePointer state, BoundedCall<T> call)
{
    auto racing = race(state, std::move(call.operation), call.deadline, std::move(call.releaseWhenLate));
    std::optional<T> value = co_await std::move(racing);
    if (value)
        co_return std::move(*value);

    const SpeechRecognitionTimeout timeout(call.reason, call.deadline);
    auto recording = recordTimeoutOf(state, timeout, call.stage);
    co_await std::move(recording);
    if (call.releaseOnTimeout)
        runDetached(releaseSession(state), QStringLiteral("bounded_speech_recognition.release"));
    throw timeout;
}

} // namespace

BoundedSpeechRecognition::BoundedSpeechRecognition(Dependencies dependencies)
    : state_(std::make_shared<State>(State{
        .recognition = &dependencies.recognition,
        .diagnostics = &dependencies.diagnostics,
        .clock = &dependencies.clock,
        .limits = dependencies.limits,
    }))
{
}

BoundedSpeechRecognition::~BoundedSpeechRecognition()
{
    state_->alive = false;
}

QCoro::Task<void> BoundedSpeechRecognition::start(EnglishDialect dialect)
{
    const StatePointer state = state_;
    const qint64 generation = ++state->startGeneration;
    state->stopwatchStart = state->clock->monotonicNow();
    auto stillLatest = [weak = std::weak_ptr<State>(state), generation] {
        const StatePointer current = weak.lock();
        return current && current->startGeneration == generation;
    };
    BoundedCall<Nothing> call{
        .stage = QStringLiteral("start"),
        .deadline = state->limits.start,
        .operation = asValue(state->recognition->start(dialect)),
        .reason = QStringLiteral("recognizer_start"),
        .releaseWhenLate = std::move(stillLatest),
    };
    auto bounding = bounded(state, std::move(call));
    co_await std::move(bounding);
}

QCoro::Task<SpeechRecognitionResult> BoundedSpeechRecognition::stop()
{
    const StatePointer state = state_;
    const std::chrono::milliseconds recorded
        = state->stopwatchStart ? state->clock->monotonicNow() - *state->stopwatchStart : std::chrono::milliseconds(0);
    BoundedCall<SpeechRecognitionResult> call{
        .stage = QStringLiteral("stop"),
        .deadline = state->limits.finalizationFor(recorded),
        .operation = state->recognition->stop(),
        .reason = QStringLiteral("recognizer_stop"),
    };
    std::optional<SpeechRecognitionResult> result;
    QList<SpeechRecognitionAttemptRecord> failedAttempts;
    std::exception_ptr failure;
    try {
        auto bounding = bounded(state, std::move(call));
        result = co_await std::move(bounding);
    } catch (const SpeechRecognitionAttemptFailure& attemptFailure) {
        failedAttempts = attemptFailure.retryAttempts();
        failure = std::current_exception();
    }
    auto recording = recordAttempts(state, result ? result->retryAttempts : failedAttempts);
    co_await std::move(recording);
    if (failure)
        std::rethrow_exception(failure);
    co_return SpeechRecognitionResult(*result);
}

QCoro::Task<void> BoundedSpeechRecognition::cancel()
{
    const StatePointer state = state_;
    BoundedCall<Nothing> call{
        .stage = QStringLiteral("cancel"),
        .deadline = state->limits.cancel,
        .operation = asValue(state->recognition->cancel()),
        .reason = QStringLiteral("recognizer_cancel"),
        .releaseOnTimeout = false,
    };
    try {
        auto bounding = bounded(state, std::move(call));
        co_await std::move(bounding);
    } catch (const SpeechRecognitionTimeout&) {
        // Recorded; a cancel that the host never confirms is as good as done for the caller.
    }
}

QCoro::Task<void> BoundedSpeechRecognition::recordTimeout(SpeechRecognitionTimeout timeout)
{
    auto recording = recordTimeoutOf(state_, timeout, QStringLiteral("start"));
    co_await std::move(recording);
}

SpeechRecognition& BoundedSpeechRecognition::snapshots() const
{
    return *state_->recognition;
}

const SpeechRecognitionLimits& BoundedSpeechRecognition::limits() const
{
    return state_->limits;
}

} // namespace kelmora
