#pragma once

#include "app/channels/contracts/speech_recognition.h"
#include "app/conversation/client/llm_operation_boundary.h"
#include "app/conversation/session/conversation_operation_slot.h"
#include "app/conversation/session/conversation_state.h"
#include "app/conversation/session/conversation_translations.h"
#include "app/conversation/session/tutor_reply_failure_records.h"
#include "app/core/model/conversation_context.h"
#include "app/core/model/turn_list.h"
#include "app/core/model/tutor.h"
#include "app/speech/output/speech_plan.h"
#include "base/locale.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora {

class ApplicationState;
class ApplicationStateStore;
class DailyUsageLimit;
class DialectDetector;
class LanguageModelApi;
class QuestionParagraphGuardDiagnosticStore;
class SpeechInputService;
class SpeechOutputService;
class SpeechRecognitionFailureDiagnosticStore;
class TranscriptParagraphSplitter;
class TranscriptRepairDiagnosticStore;
class TranscriptRepairProcessor;
class TutorCorrectionGuardDiagnosticStore;
class TutorReplyFailureDiagnosticStore;
class TutorTextTranslationService;
struct TutorReply;
struct UserConfiguration;

// What every conversation session works with; all of it outlives the sessions.
struct ConversationSessionServices {
    ApplicationStateStore& store;
    LanguageModelApi& tutorReplies;
    TranscriptRepairProcessor& transcriptRepair;
    TranscriptParagraphSplitter& paragraphSplitter;
    DialectDetector& dialectDetector;
    SpeechInputService& speechInput;
    SpeechOutputService& speechOutput;
    DailyUsageLimit& dailyLimit;
    TutorReplyFailureDiagnosticStore& tutorReplyFailures;
    TutorCorrectionGuardDiagnosticStore& correctionGuard;
    QuestionParagraphGuardDiagnosticStore& questionParagraphGuard;
    SpeechRecognitionFailureDiagnosticStore& speechRecognitionFailures;
    TranscriptRepairDiagnosticStore& transcriptRepairs;
    Clock& clock;
    // The learner's language, which tutor-reply requests are measured in.
    std::function<Locale()> learnerLanguage;
};

// One open conversation.
struct ConversationSessionSetup {
    Tutor tutor{};
    ConversationContext context{};
    // Awaited by every send between sending and waiting.
    std::function<QCoro::Task<void>()> beforeWaiting{};
    // Called when a dictation start finds the permissions missing.
    std::function<QCoro::Task<void>()> onPermissionInterrupted{};
    // A pre-conversation activity of the tutor drawn at random, none when it has none.
    std::function<std::optional<QString>(const Tutor&)> drawActivity{};
};

// The counters that tell current work from overtaken work. Shared with work that may outlive
// the session (dialect detections read the usage epoch).
struct ConversationCounters {
    quint64 operationGeneration = 0;
    quint64 sendGeneration = 0;
    quint64 usageEpoch = 0;
    quint64 replyRequests = 0;
    quint64 transcriptFinalizations = 0;
};

// The conversation screen's session on one conversation: sending messages, reading replies aloud,
// dictation and the speech of tutor texts. One operation (a turn, a dictation start or stop) runs
// at a time; late results of overtaken work emit and save nothing. Made through make_shared:
// running work keeps the session alive, so the screen may drop it at any time. No signal follows
// the disposed state. UI thread only.
class ConversationSession : public QObject, public std::enable_shared_from_this<ConversationSession> {
    Q_OBJECT

public:
    // The translation service outlives the session, like the services.
    ConversationSession(ConversationSessionServices& services, TutorTextTranslationService& translation,
                        ConversationSessionSetup setup);
    ~ConversationSession() override;

    const ConversationState& state() const noexcept { return state_; }
    const Tutor& tutor() const noexcept { return tutor_; }
    const ConversationContext& context() const noexcept { return context_; }
    // The tutor id, or "training:<tutor id>:<source turn id>"; names the session's diagnostics.
    const QString& conversationId() const noexcept { return conversationId_; }
    // The open conversation's turns: the main conversation with its dialect-change markers, or the
    // practice's turns (none while it does not exist).
    TurnList history() const;
    // The practice's stored opening message; none in a main conversation.
    std::optional<QString> openingUserMessage() const;

    // Called at the start of every send; its errors are ignored. `owner` names who set it.
    void setFreshGreetingEndHook(std::function<void()> hook, const void* owner = nullptr)
    {
        freshGreetingEndHook_ = std::move(hook);
        freshGreetingEndHookOwner_ = owner;
    }
    // Clears the hook while `owner` is still the one who set it.
    void clearFreshGreetingEndHook(const void* owner)
    {
        if (freshGreetingEndHookOwner_ == owner)
            setFreshGreetingEndHook({});
    }

    // Main conversations: stores a newly drawn pre-conversation activity, when the tutor has any.
    QCoro::Task<void> startNewConversationEntry();

    // Sends the message and completes when the turn has ended (the reply spoken, a failure
    // shown, the draft given back, or the send overtaken).
    QCoro::Task<void> sendText(QString text, LearnerInputChannel channel = LearnerInputChannel::typed);
    // The failed message's text; the state returns to plain idle.
    QString editFailedMessage();

    QCoro::Task<void> cancel();
    QCoro::Task<void> cancelAndClearConversation();
    // Acts once: stops speech input and output and emits the final disposed state.
    QCoro::Task<void> dispose();

    // Dictation: the start completes once recording runs (or was refused or overtaken, or after a
    // tolerated failure); the stop completes with the final text, which is not sent but given to
    // the composer in an idle state.
    QCoro::Task<void> startSpeechInput();
    QCoro::Task<QString> stopSpeechInput();
    // Abandons a dictation in any phase; nothing when none runs.
    QCoro::Task<void> cancelPendingSpeechInput();
    void clearSpeechInputFeedback();

    // Speaks a reply held back for the advertisement, beside the operation slot.
    QCoro::Task<void> speakTurnAfterAdvertisement(TutorReply reply);
    QCoro::Task<void> speakFreshGreetingPlan(QStringList texts);
    // The practice's opening message, while the practice has no turn yet.
    QCoro::Task<void> speakTrainingOpening();
    QCoro::Task<void> replayCorrection(QString form, CorrectionKind kind);
    QCoro::Task<void> replayTutorTexts(QStringList texts);
    QCoro::Task<void> replayTutorText(QString text);
    void markSpeechLatency(const QString& name);

    // The reply in the learner's language, kept with its turn; a failure is also announced on
    // translationFailed.
    QCoro::Task<void> translateTutorReply(ConversationTurn turn);
    // A fixed tutor text in the learner's language, named by `key`; a failure is also announced
    // on staticTranslationFailed.
    QCoro::Task<StaticTutorTextTranslation> translateStaticTutorText(QString key, QString text);

    // What is spoken and replayed of a reply: its text, trimmed.
    static QString speechTextForTutorReply(const TutorReply& reply);

Q_SIGNALS:
    void stateChanged(const kelmora::ConversationState& state);
    void speechSnapshotReceived(const kelmora::SpeechRecognitionSnapshot& snapshot);
    void translationFailed(const QString& turnId);
    void staticTranslationFailed(const QString& key);

private:
    struct SendTicket {
        quint64 operationGeneration = 0;
        quint64 sendGeneration = 0;
    };
    struct TurnPlan;

    void requireNotDisposed() const;
    void requireReadyForInput() const;
    ApplicationState requireData() const;
    static const UserConfiguration& requireConfiguration(const ApplicationState& data);
    // The configured voice of the tutor's gender in the current dialect.
    QString tutorVoiceId(const UserConfiguration& configuration) const;
    QString currentTutorVoiceId() const;
    bool isCurrent(quint64 operationGeneration) const noexcept;
    bool isCurrent(const SendTicket& ticket) const noexcept;
    void emitState(ConversationState state);
    std::optional<QString> drawnActivity() const;
    QString nextReplyRequestId();
    std::chrono::microseconds elapsedSince(std::chrono::milliseconds start) const;

    QCoro::Task<void> runSend(QString text, LearnerInputChannel channel);
    QCoro::Task<void> sendWithUsage(QString text, LearnerInputChannel channel, SendTicket ticket,
                                    SharedCompletion<void> speechStopped,
                                    std::shared_ptr<ModelUsageCollector> collector, bool& committed);
    TurnPlan planTurn(const QString& trimmed);
    QCoro::Task<TutorReply> attemptReply(std::shared_ptr<TurnPlan> plan, LlmAttemptContext attempt,
                                         std::shared_ptr<ModelUsageCollector> collector);
    QCoro::Task<void> afterCommit(ConversationTurn turn, TutorReply reply, QString voiceId, SendTicket ticket);
    void startDialectDetectionAfter(const ConversationTurn& turn);
    QCoro::Task<void> playTutorPlan(SpeechPlan plan);
    QCoro::Task<void> runSpeechStart();
    QCoro::Task<QString> runSpeechStop();
    QCoro::Task<QString> finalTranscriptText(QString rawTranscript, quint64 operationGeneration);
    void subscribeToSnapshots(quint64 operationGeneration);
    std::optional<QString> previousTutorContext(const ApplicationState& data) const;
    QCoro::Task<void> stopSpeechInputAndOutput();

    ConversationSessionServices* services_;
    Tutor tutor_;
    ConversationContext context_;
    QString conversationId_;
    std::function<QCoro::Task<void>()> beforeWaiting_;
    std::function<QCoro::Task<void>()> onPermissionInterrupted_;
    std::function<std::optional<QString>(const Tutor&)> drawActivity_;
    std::function<void()> freshGreetingEndHook_;
    const void* freshGreetingEndHookOwner_ = nullptr;
    LlmOperationBoundary boundary_;
    TutorReplyFailureRecords records_;
    ConversationState state_;
    ConversationOperationSlot slot_;
    ConversationTranslations translations_;
    std::shared_ptr<ConversationCounters> counters_ = std::make_shared<ConversationCounters>();
    std::optional<quint64> pendingSpeechStart_;
    QMetaObject::Connection snapshotSubscription_;
    std::optional<SpeechRecognitionSnapshot> latestSnapshot_;
    bool disposed_ = false;
};

} // namespace kelmora
