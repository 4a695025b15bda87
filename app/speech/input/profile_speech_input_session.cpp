#include "app/speech/input/profile_speech_input_session.h"

#include "app/channels/contracts/audio_permission_contracts.h"
#include "app/speech/input/bounded_speech_recognition.h"
#include "app/speech/output/speech_output_service.h"
#include "app/speech/output/speech_plan.h"
#include "base/detached_task.h"
#include "base/errors.h"

#include <QScopeGuard>

namespace kelmora {
namespace {

const QString disposedMessage = QStringLiteral("Profile speech input is disposed.");

} // namespace

ProfileSpeechInputSession::ProfileSpeechInputSession(ProfileSpeechInputDependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

ProfileSpeechInputSession::~ProfileSpeechInputSession()
{
    QObject::disconnect(subscription_);
}

QCoro::Task<void> ProfileSpeechInputSession::start(EnglishDialect dialect)
{
    if (disposed_)
        throw StateError(disposedMessage);
    if (state_.status != ProfileSpeechInputStatus::idle || (pendingStart_ && *pendingStart_ == generation_))
        co_return;
    const std::shared_ptr<ProfileSpeechInputSession> self = shared_from_this();
    const quint64 token = ++generation_;
    pendingStart_ = token;
    latestStart_ = token;
    // Whatever way this attempt ends, it no longer blocks a newer one.
    const auto endPending = qScopeGuard([this, token] {
        if (pendingStart_ == token)
            pendingStart_.reset();
    });

    const bool microphoneGranted = co_await dependencies_.permissions.ensureMicrophoneAuthorized();
    const bool recognitionGranted = co_await dependencies_.permissions.ensureSpeechRecognitionAuthorized();
    if (!isCurrent(token) || !microphoneGranted || !recognitionGranted)
        co_return;

    subscribe(token);
    std::exception_ptr failure;
    bool recognitionStarted = false;
    try {
        co_await dependencies_.interruptTutorSpeech();
        if (isCurrent(token)) {
            co_await dependencies_.recognition.start(dialect);
            recognitionStarted = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        unsubscribe(token);
        if (!isCurrent(token))
            co_return;
        emitState(ProfileSpeechInputStatus::idle, MicrophoneReading::silent());
        std::rethrow_exception(failure);
    }
    if (isCurrent(token)) {
        emitState(ProfileSpeechInputStatus::recording, MicrophoneReading::silent());
        co_return;
    }
    unsubscribe(token);
    // A late start is released unless a newer attempt owns the recognition by now.
    if (recognitionStarted && latestStart_ == token)
        co_await dependencies_.recognition.cancel();
}

void ProfileSpeechInputSession::subscribe(quint64 token)
{
    QObject::disconnect(subscription_);
    subscriptionToken_ = token;
    subscription_ = QObject::connect(
        &dependencies_.recognition.snapshots(), &SpeechRecognition::snapshotChanged, this,
        guardQtCallback(QStringLiteral("profile_speech_input.snapshot"),
                        [this, token](const SpeechRecognitionSnapshot& snapshot) {
                            if (isCurrent(token) && state_.status != ProfileSpeechInputStatus::processing)
                                emitState(ProfileSpeechInputStatus::recording, snapshot.reading);
                        }));
}

void ProfileSpeechInputSession::unsubscribe(quint64 token)
{
    if (subscriptionToken_ != token)
        return;
    QObject::disconnect(subscription_);
    subscription_ = {};
}

QCoro::Task<SpeechRecognitionResult> ProfileSpeechInputSession::stop()
{
    if (disposed_)
        throw StateError(disposedMessage);
    if (state_.status != ProfileSpeechInputStatus::recording)
        throw StateError(QStringLiteral("Profile speech input is not recording."));
    const std::shared_ptr<ProfileSpeechInputSession> self = shared_from_this();
    const quint64 token = generation_;
    emitState(ProfileSpeechInputStatus::processing, state_.reading);

    std::optional<SpeechRecognitionResult> result;
    std::exception_ptr failure;
    try {
        result = co_await dependencies_.recognition.stop();
        if (!isCurrent(token))
            throw StateError(QStringLiteral("Profile speech input was cancelled."));
        emitState(ProfileSpeechInputStatus::idle, result->reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (isCurrent(token)) {
        unsubscribe(token);
        if (state_.status != ProfileSpeechInputStatus::idle)
            emitState(ProfileSpeechInputStatus::idle, MicrophoneReading::silent());
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

QCoro::Task<void> ProfileSpeechInputSession::cancel()
{
    if (disposed_)
        co_return;
    const std::shared_ptr<ProfileSpeechInputSession> self = shared_from_this();
    const quint64 token = ++generation_;
    const quint64 subscribed = subscriptionToken_;
    if (state_.status == ProfileSpeechInputStatus::recording || state_.status == ProfileSpeechInputStatus::processing)
        co_await dependencies_.recognition.cancel();
    unsubscribe(subscribed);
    // A start begun meanwhile owns the state now.
    if (generation_ == token)
        emitState(ProfileSpeechInputStatus::idle, MicrophoneReading::silent());
}

QCoro::Task<void> ProfileSpeechInputSession::dispose()
{
    if (disposeStarted_)
        co_return;
    disposeStarted_ = true;
    const std::shared_ptr<ProfileSpeechInputSession> self = shared_from_this();
    co_await cancel();
    disposed_ = true;
    emitState(ProfileSpeechInputStatus::disposed, MicrophoneReading::silent());
    closed_ = true;
}

QCoro::Task<void> ProfileSpeechInputSession::speak(QString text, QString voiceId)
{
    co_await dependencies_.speechOutput.enqueue(std::move(text), std::move(voiceId), std::nullopt);
}

QCoro::Task<void> ProfileSpeechInputSession::replay(QString text, QString voiceId)
{
    co_await dependencies_.speechOutput.replace(std::move(text), std::move(voiceId));
}

QCoro::Task<void> ProfileSpeechInputSession::replayCurrentQuestion(QString question, QString voiceId)
{
    SpeechPlan plan = SpeechPlan::texts({question});
    co_await dependencies_.speechOutput.playPlan(std::move(plan), std::move(voiceId));
}

void ProfileSpeechInputSession::emitState(ProfileSpeechInputStatus status, MicrophoneReading reading)
{
    if (closed_)
        return;
    state_ = {.status = status, .reading = reading};
    Q_EMIT stateChanged(state_);
}

} // namespace kelmora
