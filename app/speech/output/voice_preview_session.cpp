/*
 * Plays a voice sample through the callbacks it was given and publishes how that went. Each
 * preview() takes a number from requestCounter_, and once its sample has started, ended or failed
 * it asks isCurrent() whether a newer preview or a stop has taken over. Failures land in the
 * session's fields instead of reaching the caller. The signal carries no data, so listeners read
 * the state through the getters.
 */
#include "app/speech/output/voice_preview_session.h"

#include "app/channels/contracts/external_capability_failure.h"
#include "app/speech/output/speech_output_service.h"
#include "app/texts/shared_english_texts.h"

namespace kelmora {

namespace {

bool isCapabilityFailureWithCode(std::exception_ptr error, const QString& code)
{
    // std::rethrow_exception needs a non-null pointer, so a missing error simply counts as no
    // match.
    if (!error)
        return false;
    // The type behind an exception_ptr shows only when it is rethrown; other exception types
    // answer false instead of escaping.
    try {
        std::rethrow_exception(error);
    } catch (const ExternalCapabilityFailure& failure) {
        return failure.hasCode(code);
    } catch (...) {
        return false;
    }
}

} // namespace

bool isVoicePermanentlyUnavailable(std::exception_ptr error)
{
    return isCapabilityFailureWithCode(error, QStringLiteral("speech_synthesis_voice_unavailable"));
}

bool isVoicePreviewStartConfirmationFailure(std::exception_ptr error)
{
    return isCapabilityFailureWithCode(error, QStringLiteral("speech_synthesis_did_not_start"));
}

VoicePreviewSession::VoicePreviewSession(PreviewStart previewStart, Stop stop)
    : previewStart_(std::move(previewStart))
    , stop_(std::move(stop))
{
}

QCoro::Task<void> VoicePreviewSession::preview(SystemVoice voice)
{
    // Holds the session across the waits below, even if its owner lets go meanwhile. The session
    // must already be owned by a shared_ptr, or shared_from_this() throws.
    const auto self = shared_from_this();
    const qint64 request = ++requestCounter_;
    if (requestedVoiceId_) {
        try {
            co_await stopCurrentPreview();
        } catch (...) {
            // The preview start stops the speech again and reports that failure.
        }
    }
    clear();
    requestedVoiceId_ = voice.id;
    if (!isCurrent(request, voice.id))
        co_return;
    recordAttempt(voice.id, VoicePreviewAttemptOutcome::requested, nullptr);
    try {
        QCoro::Task<VoicePreviewPlayback> starting
            = previewStart_(sharedText(SharedText::voicePreviewSample), voice.id);
        const VoicePreviewPlayback playback = co_await starting;
        if (isCurrent(request, voice.id)) {
            previewingVoiceId_ = voice.id;
            lastFailure_ = nullptr;
            voiceUnavailable_ = false;
            notify();
            recordAttempt(voice.id, VoicePreviewAttemptOutcome::started, nullptr);
            co_await playback.finished;
            if (isCurrent(request, voice.id))
                endRequest();
        }
    } catch (const VoicePreviewSuperseded&) {
        // Stopped by someone else before it started: no attempt failed.
        if (isCurrent(request, voice.id))
            endRequest();
    } catch (...) {
        if (isCurrent(request, voice.id)) {
            const std::exception_ptr failure = std::current_exception();
            // recordAttempt() notifies before lastFailure_ is set, so listeners see the whole
            // failure only with the signal from endRequest().
            recordAttempt(voice.id, VoicePreviewAttemptOutcome::failed, failure);
            lastFailure_ = failure;
            voiceUnavailable_ = isVoicePermanentlyUnavailable(failure);
            endRequest();
        }
    }
    if (isCurrent(request, voice.id) && previewingVoiceId_ == voice.id) {
        previewingVoiceId_.reset();
        notify();
    }
}

QCoro::Task<void> VoicePreviewSession::stopAndClear()
{
    // Raising the counter makes a preview() that is waiting for its sample fail its isCurrent()
    // check, so it leaves the state alone when it resumes.
    ++requestCounter_;
    co_await stopCurrentPreview();
}

void VoicePreviewSession::dispose()
{
    disposed_ = true;
}

bool VoicePreviewSession::isCurrent(qint64 request, const QString& voiceId) const
{
    // The number tells two requests for the same voice apart; the id no longer matches once
    // endRequest() has emptied the field.
    return request == requestCounter_ && requestedVoiceId_ == voiceId;
}

void VoicePreviewSession::clear()
{
    previewingVoiceId_.reset();
    lastFailure_ = nullptr;
    voiceUnavailable_ = false;
    notify();
}

QCoro::Task<void> VoicePreviewSession::stopCurrentPreview()
{
    // The id is taken out before the wait, so a second stop during that wait finds none and does
    // not call stop_ again.
    const bool wasRequested = std::exchange(requestedVoiceId_, std::nullopt).has_value();
    clear();
    if (wasRequested)
        co_await stop_();
}

void VoicePreviewSession::recordAttempt(const QString& voiceId, VoicePreviewAttemptOutcome outcome,
                                        std::exception_ptr error)
{
    // A preview that starts uses two numbers: the first one in a session records requested as 1
    // and started as 2.
    lastAttempt_ = VoicePreviewAttempt{voiceId, 1, outcome, error, ++attemptCount_};
    notify();
}

void VoicePreviewSession::endRequest()
{
    // lastFailure_ and voiceUnavailable_ stay as they are, so a failure can still be read until
    // the next clear().
    previewingVoiceId_.reset();
    requestedVoiceId_.reset();
    notify();
}

void VoicePreviewSession::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

} // namespace kelmora
