#pragma once

#include "app/channels/contracts/speech_synthesis_contracts.h"
#include "base/increasing_time_ids.h"
#include "base/shared_completion.h"
#include "engine/method_channel.h"

#include <QHash>

namespace kelmora {

// Speech over kelmora/speech_synthesis, which runs both ways: the library asks the host to
// speak, preview, stop, warm a voice up and write trace marks; the host calls back
// "voicePreviewFinished" when a preview has ended. Host errors of "speak", "preview" and "stop"
// become ExternalCapabilityFailure; warm-ups and marks never fail.
class HostSpeechSynthesisAdapter final : public SpeechSynthesis,
                                         public LowLatencySpeechSynthesis,
                                         public VoicePreviewSynthesis,
                                         public SpeechLatencyTracing {
public:
    // Answers the host's calls on the channel from now on.
    HostSpeechSynthesisAdapter(engine::Messenger& messenger, const Clock& clock);

    // Text and voice id are sent trimmed; either one blank is an ArgumentError before any call.
    QCoro::Task<void> speak(Utterance utterance) override;
    QCoro::Task<void> speakWithoutLeadIn(Utterance utterance) override;
    QCoro::Task<VoicePreviewPlayback> startVoicePreview(QString text, QString voiceId) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> prepareVoice(QString voiceId) override;
    void mark(const QString& name) override;

    // Previews the host started (or is starting) and has not reported finished.
    qsizetype pendingPreviewCount() const { return pendingPreviews_.size(); }

private:
    QCoro::Task<void> speakWithLeadIn(Utterance utterance, std::optional<std::chrono::milliseconds> leadIn);
    QCoro::Task<engine::ChannelValue> answerHost(engine::MethodCall call);

    engine::MethodChannel channel_;
    IncreasingTimeIds previewIds_;
    QHash<QString, SharedCompletion<void>> pendingPreviews_;
};

} // namespace kelmora
