/*
 * Turns the host's updates into snapshots and its answer to stop into the final result. start()
 * hands the capture a callback that clears latest_, receive() replaces latest_ on each update, and
 * resultOf() joins the stop answer with the levels gathered there. stop() throws without an active
 * capture, whereas cancel() then returns quietly; both end the capture through finish(), but
 * cancel() reads no answer. The helpers at the top check single host values and throw a
 * FormatError, which rejects the whole update or answer.
 */
#include "app/channels/host_speech_recognition_adapter.h"

#include "app/channels/contracts/external_capability_failure.h"
#include "base/text.h"
#include "engine/channel_names.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelmora {

namespace names = channels::speech_recognition;

namespace {

QString transcriptOf(const engine::ChannelMap& values)
{
    const engine::ChannelValue transcript = values.value(QStringLiteral("transcript"));
    if (!transcript.isString())
        throw FormatError(QStringLiteral("Native speech value transcript must be text."));
    return text::trim(transcript.toString());
}

std::chrono::milliseconds elapsedOf(const engine::ChannelMap& values)
{
    const engine::ChannelValue elapsed = values.value(QStringLiteral("elapsedMilliseconds"));
    // The finite check is needed beside the sign check, because NaN compares false with 0 and
    // would pass the latter.
    if (!elapsed.isNumber() || !std::isfinite(elapsed.toNumber()) || elapsed.toNumber() < 0)
        throw FormatError(QStringLiteral("Native elapsedMilliseconds must be finite and non-negative."));
    // Capped before rounding, because llround() has no defined result for a value outside long
    // long. The cap lies below 2^53, so it is exact as a double. An elapsed value of 1250.6
    // becomes 1251 ms.
    return std::chrono::milliseconds(std::llround(std::min(elapsed.toNumber(), 9.0e15)));
}

double levelOf(const engine::ChannelMap& values, const QString& key)
{
    const engine::ChannelValue value = values.value(key);
    if (!value.isNumber() || !std::isfinite(value.toNumber()))
        throw FormatError(QStringLiteral("Native speech value ") + key + QStringLiteral(" must be finite."));
    return MicrophoneReading::normalizeLevel(value.toNumber());
}

// No answer reads as an empty map, which then fails on its first value.
engine::ChannelMap answerMap(const engine::ChannelValue& answer)
{
    return answer.isMap() ? answer.toMap() : engine::ChannelMap{};
}

} // namespace

HostSpeechRecognitionAdapter::HostSpeechRecognitionAdapter(engine::Messenger& messenger, QObject* parent)
    : SpeechRecognition(parent)
    , methods_(messenger, names::channel)
    , updates_(messenger, names::updates)
    , capture_(
          methods_, updates_, QStringLiteral("Speech recognition is already active."),
          [this](const engine::ChannelValue& event) { receive(event); },
          [this](std::exception_ptr error) { Q_EMIT snapshotFailed(error); })
{
}

HostSpeechRecognitionAdapter::~HostSpeechRecognitionAdapter() = default;

QCoro::Task<void> HostSpeechRecognitionAdapter::start(EnglishDialect dialect)
{
    auto starting = capture_.start([this] { latest_ = SpeechRecognitionSnapshot{}; }, names::start,
                                   engine::ChannelValue{{QStringLiteral("dialect"), memberName(dialect)}});
    co_await std::move(starting);
}

QCoro::Task<SpeechRecognitionResult> HostSpeechRecognitionAdapter::stop()
{
    if (!capture_.isActive())
        throw StateError(QStringLiteral("Speech recognition is not active."));
    // Filled by the read callback while finish() is awaited. The callback refers to this local,
    // which is sound because it lives in the coroutine frame across the suspension.
    std::optional<SpeechRecognitionResult> result;
    auto read = [this, &result](const engine::ChannelValue& answer) { result = resultOf(answer); };
    auto mapError = [](const engine::ChannelError& error) -> std::exception_ptr {
        const engine::ChannelValue details = error.details();
        // Details that are no map give a null attempt and so the plain failure. With details
        // {attempt: 2, retryAttempts: [...]} the caller gets an attempt failure for attempt 2 with
        // the listed records.
        const engine::ChannelValue attempt = details.isMap() ? details.value(QStringLiteral("attempt")) : nullptr;
        if (!attempt.isInt())
            return std::make_exception_ptr(ExternalCapabilityFailure(error.code(), error));
        return std::make_exception_ptr(SpeechRecognitionAttemptFailure(
            error, attempt.toInt(), attemptRecordsOf(details.value(QStringLiteral("retryAttempts")))));
    };
    auto finishing = capture_.finish(names::stop, std::move(read), std::move(mapError));
    co_await std::move(finishing);
    // A normal return from the await is taken to mean that the read callback has filled the
    // result.
    co_return SpeechRecognitionResult(*result);
}

QCoro::Task<void> HostSpeechRecognitionAdapter::cancel()
{
    if (!capture_.isActive())
        co_return;
    auto finishing = capture_.finish(names::cancel);
    co_await std::move(finishing);
}

QList<SpeechRecognitionAttemptRecord> HostSpeechRecognitionAdapter::attemptRecordsOf(const engine::ChannelValue& value)
{
    QList<SpeechRecognitionAttemptRecord> records;
    // An absent list is no error, so an answer without retries simply yields no records.
    if (!value.isList())
        return records;
    for (const engine::ChannelValue& element : value.toList()) {
        if (!element.isMap())
            continue;
        const engine::ChannelValue attempt = element.value(QStringLiteral("attempt"));
        const engine::ChannelValue code = element.value(QStringLiteral("code"));
        // From [{attempt: 1, code: "busy"}, 7, {attempt: 2}] only the first element becomes a
        // record: 7 is no map and the last has no code.
        if (attempt.isInt() && code.isString())
            records.append(SpeechRecognitionAttemptRecord{.attempt = attempt.toInt(), .code = code.toString()});
    }
    return records;
}

void HostSpeechRecognitionAdapter::receive(const engine::ChannelValue& event)
{
    if (!event.isMap())
        throw FormatError(QStringLiteral("Native speech event must be a map."));
    const engine::ChannelMap values = event.toMap();
    // Built aside from latest_, since the helpers may throw halfway. The old reading stands in
    // until level and peak have passed their checks.
    SpeechRecognitionSnapshot next{
        .transcript = transcriptOf(values),
        .elapsed = elapsedOf(values),
        .reading = latest_.reading,
    };
    const double level = levelOf(values, QStringLiteral("level"));
    const double peak = levelOf(values, QStringLiteral("peak"));
    next.reading = latest_.reading.withSample(level, peak);
    // Stored before the signal, so a slot that calls back into this object meets the new snapshot.
    latest_ = next;
    Q_EMIT snapshotChanged(latest_);
}

SpeechRecognitionResult HostSpeechRecognitionAdapter::resultOf(const engine::ChannelValue& answer) const
{
    const engine::ChannelMap values = answerMap(answer);
    QString transcript = transcriptOf(values);
    // Called for its check alone: the result carries no elapsed time, but a missing or negative
    // one still rejects the answer.
    elapsedOf(values);
    const double peak = levelOf(values, QStringLiteral("peak"));
    // The stop answer brings a peak but no level, so the window stays as the last update left it.
    // The peak can only rise: with 0.6 in the reading and 0.4 in the answer, 0.6 stays.
    return SpeechRecognitionResult{
        .transcript = std::move(transcript),
        .reading = MicrophoneReading(latest_.reading.levels(), std::max(latest_.reading.peak(), peak)),
        .retryAttempts = attemptRecordsOf(values.value(QStringLiteral("retryAttempts"))),
    };
}

} // namespace kelmora
