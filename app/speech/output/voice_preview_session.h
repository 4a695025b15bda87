#pragma once

#include "app/channels/contracts/speech_synthesis_contracts.h"
#include "app/core/model/system_voice.h"
#include "base/enum_names.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kelmora {

enum class VoicePreviewAttemptOutcome { requested, started, failed };

template<>
struct EnumNames<VoicePreviewAttemptOutcome> {
    static constexpr std::string_view type = "VoicePreviewAttemptOutcome";
    static constexpr std::array<std::string_view, 3> members{"requested", "started", "failed"};
};

struct VoicePreviewAttempt {
    QString voiceId;
    int attempt = 1;
    VoicePreviewAttemptOutcome outcome = VoicePreviewAttemptOutcome::requested;
    std::exception_ptr error{}; // for `failed` only
    // The record's number in its session: two records with equal values stay apart.
    quint64 sequence = 0;
};

// The host said the voice cannot speak ("speech_synthesis_voice_unavailable").
bool isVoicePermanentlyUnavailable(std::exception_ptr error);
// The host saw no start of the preview in time ("speech_synthesis_did_not_start").
bool isVoicePreviewStartConfirmationFailure(std::exception_ptr error);

// The state behind playing a voice's sample while the learner chooses a voice: which voice
// speaks, which was asked for, how the last attempt went and whether the voice proved
// unusable. A newer preview or a stop supersedes a request; a superseded request changes
// nothing. Owned through a shared pointer (a running preview keeps its session alive until
// it ends); changed() is not emitted after dispose().
class VoicePreviewSession : public QObject, public std::enable_shared_from_this<VoicePreviewSession> {
    Q_OBJECT
public:
    using PreviewStart = std::function<QCoro::Task<VoicePreviewPlayback>(QString text, QString voiceId)>;
    using Stop = std::function<QCoro::Task<void>()>;

    VoicePreviewSession(PreviewStart previewStart, Stop stop);

    // Plays the voice's sample; completes when it has ended or failed, or when the request was
    // superseded. Never fails: a failure becomes lastAttempt, lastFailure and voiceUnavailable.
    QCoro::Task<void> preview(SystemVoice voice);
    // Stops a requested preview and clears the state; completes when the speech has stopped.
    QCoro::Task<void> stopAndClear();
    // No further notifications; a preview is not stopped by it.
    void dispose();

    const std::optional<QString>& previewingVoiceId() const noexcept { return previewingVoiceId_; }
    const std::optional<QString>& requestedVoiceId() const noexcept { return requestedVoiceId_; }
    const std::optional<VoicePreviewAttempt>& lastAttempt() const noexcept { return lastAttempt_; }
    std::exception_ptr lastFailure() const noexcept { return lastFailure_; }
    bool voiceUnavailable() const noexcept { return voiceUnavailable_; }

Q_SIGNALS:
    void changed();

private:
    bool isCurrent(qint64 request, const QString& voiceId) const;
    void clear();
    QCoro::Task<void> stopCurrentPreview();
    void recordAttempt(const QString& voiceId, VoicePreviewAttemptOutcome outcome, std::exception_ptr error);
    void endRequest();
    void notify();

    PreviewStart previewStart_;
    Stop stop_;
    std::optional<QString> previewingVoiceId_;
    std::optional<QString> requestedVoiceId_;
    qint64 requestCounter_ = 0;
    std::optional<VoicePreviewAttempt> lastAttempt_;
    quint64 attemptCount_ = 0;
    std::exception_ptr lastFailure_;
    bool voiceUnavailable_ = false;
    bool disposed_ = false;
};

} // namespace kelmora
