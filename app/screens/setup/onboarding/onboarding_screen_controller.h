#pragma once

#include "app/screens/setup/onboarding/onboarding_presentation_state.h"
#include "app/screens/setup/onboarding/voice_sync_queue.h"
#include "app/speech/onboarding/speech_input_setup_session.h"
#include "app/speech/voices/voice_selection_session.h"
#include "base/json.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora {

class ApplicationStateStore;
class OnboardingService;
class SpeechInputService;
class SpeechOutputService;
class VoiceCatalogHandoffDiagnostics;
class VoiceCatalogService;
class VoicePreviewSession;
class VoiceSelectionService;
struct UserConfiguration;

// What the wizard works with; all outlive the controller.
struct OnboardingScreenServices {
    ApplicationStateStore& store;
    SpeechInputService& speechInput;
    SpeechOutputService& speechOutput;
    OnboardingService& onboarding;
    VoiceSelectionService& voiceSelection;
    VoiceCatalogService& voiceCatalog;
    VoiceCatalogHandoffDiagnostics& handoffDiagnostics;
};

// How the wizard leaves; it never navigates by itself.
struct OnboardingScreenExits {
    std::function<void()> onBack{};
    std::function<QCoro::Task<void>()> onFinished{};
    // Started and not awaited.
    std::function<QCoro::Task<void>(PermissionInterruption)> onPermissionInterrupted{};
};

struct OnboardingScreenRequest {
    OnboardingScreenServices services;
    OnboardingScreenExits exits{};
    // The dialect to configure; none: the configuration's current one.
    std::optional<EnglishDialect> dialect{};
    // Given: only the voice step of that gender (a voice change).
    std::optional<TutorVoiceGender> gender{};
};

// The onboarding wizard without widgets: owns the speech-input set-up session, the voice
// selection session of the current voice step and a voice preview session, decides the stage,
// turns the sessions' states into the page (presentation()) and carries out the learner's
// actions. changed() follows every new page. A voice step keeps exactly one selection session
// for its (dialect, gender); re-synchronisations run one at a time. Nothing runs after dispose().
// UI thread only.
class OnboardingScreenController : public QObject {
    Q_OBJECT
public:
    explicit OnboardingScreenController(OnboardingScreenRequest request, QObject* parent = nullptr);
    ~OnboardingScreenController() override;

    const OnboardingPresentationState& presentation() const noexcept { return presentation_; }
    // The page is a frozen launch-debug page.
    bool controlled() const noexcept { return controlled_; }
    bool voiceChangeOnly() const noexcept { return gender_.has_value(); }
    const std::shared_ptr<VoicePreviewSession>& voicePreview() const noexcept { return voicePreview_; }
    bool isDisposed() const noexcept { return disposed_; }

    // The view's first frame is on screen: the voice step gets its session.
    void firstFrameShown();

    // What the page's controls run; completes when the work it started is done. Check failures
    // are swallowed (the set-up session shows them); other failures are passed on.
    QCoro::Task<void> performPrimaryAction(OnboardingPresentationAction action);
    QCoro::Task<void> back();
    // The view's forms of the two above: nobody waits, a failure is journalled and the page stays.
    void startPrimaryAction(OnboardingPresentationAction action);
    void startBack();
    // Act at once; a failure is journalled.
    void selectVoice(const SystemVoice& voice);
    void setBasicConsent(bool given);

    void dispose();

Q_SIGNALS:
    void changed();
    // The voice list shows a new session: its rows are gone and it starts at the top.
    void voiceListReset();
    // The row of that voice should be scrolled into view after the next frame.
    void voiceRowScrollRequested(const QString& voiceId);

private:
    struct VoiceRoleKey {
        EnglishDialect dialect = EnglishDialect::us;
        TutorVoiceGender gender = TutorVoiceGender::female;
        bool operator==(const VoiceRoleKey&) const = default;
    };

    UserConfiguration configuration() const;
    EnglishDialect dialect() const;
    OnboardingStage stage() const;
    std::optional<VoiceRoleKey> requiredVoiceKey() const;
    // Reads the store's launch-debug map, as every refresh does.
    void readLaunchDebug();
    void refresh();
    OnboardingPresentationState livePresentation() const;

    QCoro::Task<void> startMicrophone();
    QCoro::Task<void> startSpeech();
    // Opens a place of the desktop for the page's button and shows on the page when there was
    // none to open; the failure still goes on to whoever awaits.
    QCoro::Task<void> openDesktopPlace(QCoro::Task<void> opening);
    QCoro::Task<void> confirmVoice();
    void speechStateChanged(const SpeechInputSetupSessionState& state);
    void previewChanged();

    SharedCompletion<void> syncVoiceFlow();
    QCoro::Task<void> runVoiceSync();
    QCoro::Task<void> syncVoiceFlowNow();
    void disposeVoiceFlow();
    void voiceStateChanged(const VoiceSelectionSession* emitter, VoiceRoleKey key, const VoiceSelectionState& state);
    void storeOrCatalogChanged();
    void invalidateStaleVoicePresentation();
    void presentVoiceSyncError(std::exception_ptr failure);
    void recordVoiceHandoffTerminal(const VoiceSelectionState& state);
    void recordVoiceHandoffEvent(const QString& event);

    OnboardingScreenServices services_;
    OnboardingScreenExits exits_;
    std::optional<EnglishDialect> dialect_;
    std::optional<TutorVoiceGender> gender_;
    // The launch-debug map the frozen page was made from; none before the first refresh.
    std::optional<json::Json> launchDebug_;
    std::optional<OnboardingPresentationState> frozenPage_;
    bool frozenQuietMicrophone_ = false;
    // The last press of a button that opens a place of the desktop found none; cleared by any
    // other action.
    bool settingsUnavailable_ = false;

    std::shared_ptr<SpeechInputSetupSession> speechFlow_;
    std::shared_ptr<VoicePreviewSession> voicePreview_;
    std::shared_ptr<VoiceSelectionSession> voiceFlow_;
    std::optional<VoiceRoleKey> voiceFlowKey_;
    QMetaObject::Connection voiceFlowStates_;
    VoiceSelectionState voiceState_{};
    std::optional<QString> lastSelectedVoiceId_;
    VoiceSyncQueue voiceSync_;
    bool voiceHandoffTerminalRecorded_ = false;
    std::optional<PermissionInterruption> reportedInterruption_;
    std::optional<quint64> lastPreviewAttempt_;
    std::optional<OnboardingStage> stageOverride_;
    bool continuedToSpeech_ = false;
    bool continuedToVoices_ = false;

    QList<QMetaObject::Connection> listeners_;
    OnboardingPresentationState presentation_{};
    bool controlled_ = false;
    bool disposed_ = false;
};

} // namespace kelmora
