// The session's speech beside the operation slot: held replies, greetings, practice openings and
// replays. None of it changes the session's state.
#include "app/conversation/session/conversation_session.h"
#include "app/conversation/session/reply_reading.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/output/speech_output_service.h"
#include "base/text.h"

namespace kelmora {

// Turns replies, greetings and corrections into tutor speech. The speak and replay methods first
// refuse a disposed session; most then wrap their texts in a SpeechPlan and await playTutorPlan,
// which looks up the tutor's current voice when it is called. Two take other routes: a reply held
// back by an advertisement goes through readReplyAloud with a ticket, and a single replayed text
// goes to the output service's replace.
QString ConversationSession::speechTextForTutorReply(const TutorReply& reply)
{
    return text::trim(reply.reply);
}

void ConversationSession::markSpeechLatency(const QString& name)
{
    services_->speechOutput.mark(name);
}

QCoro::Task<void> ConversationSession::speakTurnAfterAdvertisement(TutorReply reply)
{
    requireNotDisposed();
    const QString voiceId = currentTutorVoiceId();
    // The stillCurrent callback below holds a bare this, so self must keep the session alive until
    // the reading ends.
    const auto self = shared_from_this();
    // The counters are read here, not advanced: resuming speech is not a new send. A later runSend
    // raises sendGeneration, and this ticket then no longer matches it.
    const SendTicket ticket{counters_->operationGeneration, counters_->sendGeneration};
    markSpeechLatency(QStringLiteral("advertisement_resume"));
    ReplyReading reading{.speechOutput = services_->speechOutput,
                         .clock = services_->clock,
                         .reply = std::move(reply),
                         .voiceId = voiceId,
                         .stillCurrent = [this, ticket] { return isCurrent(ticket); }};
    auto speaking = readReplyAloud(std::move(reading));
    co_await std::move(speaking);
}

QCoro::Task<void> ConversationSession::playTutorPlan(SpeechPlan plan)
{
    const QString voiceId = currentTutorVoiceId();
    auto playing = services_->speechOutput.playPlan(std::move(plan), voiceId);
    co_await std::move(playing);
}

QCoro::Task<void> ConversationSession::speakFreshGreetingPlan(QStringList texts)
{
    requireNotDisposed();
    markSpeechLatency(QStringLiteral("greeting_play_begin"));
    auto playing = playTutorPlan(SpeechPlan::texts(texts));
    co_await std::move(playing);
}

QCoro::Task<void> ConversationSession::speakTrainingOpening()
{
    requireNotDisposed();
    if (!std::holds_alternative<TrainingConversationContext>(context_))
        co_return;
    // A missing opening becomes an empty string and ends quietly, like a blank one. Once the
    // practice has any history the opening is not spoken again.
    const QString opening = text::trim(openingUserMessage().value_or(QString()));
    if (opening.isEmpty() || !history().isEmpty())
        co_return;
    auto playing = playTutorPlan(SpeechPlan::texts({opening}));
    co_await std::move(playing);
}

QCoro::Task<void> ConversationSession::replayCorrection(QString form, CorrectionKind kind)
{
    requireNotDisposed();
    auto playing = playTutorPlan(SpeechPlan::correction(form, kind));
    co_await std::move(playing);
}

QCoro::Task<void> ConversationSession::replayTutorTexts(QStringList texts)
{
    requireNotDisposed();
    auto playing = playTutorPlan(SpeechPlan::texts(texts));
    co_await std::move(playing);
}

QCoro::Task<void> ConversationSession::replayTutorText(QString text)
{
    requireNotDisposed();
    const QString voiceId = currentTutorVoiceId();
    auto replacing = services_->speechOutput.replace(std::move(text), voiceId);
    co_await std::move(replacing);
}

} // namespace kelmora
