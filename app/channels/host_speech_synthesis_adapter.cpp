/*
 * Sends utterances, previews and trace marks to the host and matches the host's finish reports to
 * the previews they belong to. speak() and speakWithoutLeadIn() differ only in the lead-in they
 * pass to speakWithLeadIn(). startVoicePreview() stores a completion in pendingPreviews_ under a
 * new id and hands it to the caller; answerHost() completes it when the host reports that id.
 * prepareVoice() and mark() bypass invokeCapability() and swallow failures, so they cannot disturb
 * speech.
 */
#include "app/channels/host_speech_synthesis_adapter.h"

#include "app/channels/channel_failure_mapping.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/text.h"
#include "engine/channel_names.h"

namespace kelmora {

namespace {

QString requireText(const QString& value, const QString& argumentName)
{
    QString trimmed = text::trim(value);
    if (trimmed.isEmpty())
        throw ArgumentError(argumentName, QStringLiteral("must not be empty"));
    return trimmed;
}

// Marks and warm-ups are best effort: nothing of their outcome reaches anyone.
QCoro::Task<void> ignoringFailure(QCoro::Task<engine::ChannelValue> call)
{
    try {
        co_await call;
    } catch (...) {
    }
}

} // namespace

HostSpeechSynthesisAdapter::HostSpeechSynthesisAdapter(engine::Messenger& messenger, const Clock& clock)
    : channel_(messenger, channels::speech_synthesis::channel)
    , previewIds_(clock)
{
    // The handler holds a bare pointer to this adapter, so it must not run once the adapter is
    // gone.
    channel_.setHandler([this](engine::MethodCall call) { return answerHost(call); });
}

QCoro::Task<void> HostSpeechSynthesisAdapter::speak(Utterance utterance)
{
    return speakWithLeadIn(std::move(utterance), std::nullopt);
}

QCoro::Task<void> HostSpeechSynthesisAdapter::speakWithoutLeadIn(Utterance utterance)
{
    return speakWithLeadIn(std::move(utterance), std::chrono::milliseconds(0));
}

QCoro::Task<void> HostSpeechSynthesisAdapter::speakWithLeadIn(Utterance utterance,
                                                              std::optional<std::chrono::milliseconds> leadIn)
{
    // Being a coroutine, this delivers an ArgumentError for blank text through the task when it is
    // awaited, not from the call itself.
    engine::ChannelMap arguments;
    arguments.insert(QStringLiteral("text"), requireText(utterance.text, QStringLiteral("text")));
    arguments.insert(QStringLiteral("voiceId"), requireText(utterance.voiceId, QStringLiteral("voiceId")));
    if (utterance.postUtteranceDelay)
        arguments.insert(QStringLiteral("postUtteranceDelayMilliseconds"),
                         qint64(utterance.postUtteranceDelay->count()));
    if (utterance.operationId)
        arguments.insert(QStringLiteral("operationId"), *utterance.operationId);
    if (utterance.partIndex)
        arguments.insert(QStringLiteral("partIndex"), *utterance.partIndex);
    // Tests for presence, not for a value other than zero: speakWithoutLeadIn() passes 0 ms, which
    // is sent as 0, while speak() passes nothing and the key is left out.
    if (leadIn)
        arguments.insert(QStringLiteral("preUtteranceDelayMilliseconds"), qint64(leadIn->count()));
    QCoro::Task<engine::ChannelValue> speaking
        = invokeCapability(channel_, channels::speech_synthesis::speak, std::move(arguments));
    co_await speaking;
}

QCoro::Task<VoicePreviewPlayback> HostSpeechSynthesisAdapter::startVoicePreview(QString text, QString voiceId)
{
    engine::ChannelMap arguments;
    arguments.insert(QStringLiteral("text"), requireText(text, QStringLiteral("text")));
    arguments.insert(QStringLiteral("voiceId"), requireText(voiceId, QStringLiteral("voiceId")));
    const QString previewId = previewIds_.next();
    arguments.insert(QStringLiteral("previewId"), previewId);
    const SharedCompletion<void> finished;
    // Registered before the host is asked, because the report of a very short preview may overtake
    // the answer to this call. Without the entry answerHost() would ignore that report and the
    // caller would wait for ever. In that case the playback returned below is already finished.
    pendingPreviews_.insert(previewId, finished);
    try {
        QCoro::Task<engine::ChannelValue> starting
            = invokeCapability(channel_, channels::speech_synthesis::preview, std::move(arguments));
        co_await starting;
    } catch (...) {
        // A preview that failed to start must not stay registered, or pendingPreviewCount() would
        // go on counting it.
        pendingPreviews_.remove(previewId);
        throw;
    }
    co_return VoicePreviewPlayback{finished};
}

QCoro::Task<void> HostSpeechSynthesisAdapter::stop()
{
    co_await invokeCapability(channel_, channels::speech_synthesis::stop);
}

QCoro::Task<void> HostSpeechSynthesisAdapter::prepareVoice(QString voiceId)
{
    const QString trimmed = text::trim(voiceId);
    // Unlike speak(), a blank id is no error here: there is nothing to warm up and no call is
    // made.
    if (trimmed.isEmpty())
        co_return;
    engine::ChannelMap arguments;
    arguments.insert(QStringLiteral("voiceId"), trimmed);
    QCoro::Task<void> preparing
        = ignoringFailure(channel_.invoke(channels::speech_synthesis::prepareVoice, std::move(arguments)));
    co_await preparing;
}

void HostSpeechSynthesisAdapter::mark(const QString& name)
{
    engine::ChannelMap arguments;
    arguments.insert(QStringLiteral("name"), name);
    // Detached because mark() returns nothing to await; the caller goes on without waiting for the
    // host.
    runDetached(ignoringFailure(channel_.invoke(channels::speech_synthesis::mark, std::move(arguments))),
                QStringLiteral("speech_synthesis.mark"));
}

QCoro::Task<engine::ChannelValue> HostSpeechSynthesisAdapter::answerHost(engine::MethodCall call)
{
    // Every call is answered with nothing; what cannot be matched to a preview is ignored.
    if (call.method != channels::speech_synthesis::voicePreviewFinished || !call.arguments.isMap())
        co_return engine::ChannelValue();
    const engine::ChannelValue previewId = call.arguments.value(QStringLiteral("previewId"));
    if (!previewId.isString())
        co_return engine::ChannelValue();
    const auto registration = pendingPreviews_.find(previewId.toString());
    if (registration == pendingPreviews_.end())
        co_return engine::ChannelValue();
    // The completion is copied out and its entry erased before complete(), which may resume the
    // waiting caller. That caller could start another preview and so change the hash under the
    // iterator. A second report of the same id then finds no entry and is ignored.
    SharedCompletion<void> finished = *registration;
    pendingPreviews_.erase(registration);
    if (!finished.isCompleted())
        finished.complete();
    co_return engine::ChannelValue();
}

} // namespace kelmora
