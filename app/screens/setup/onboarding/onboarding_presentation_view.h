#pragma once

#include "app/components/foundation/live_announcer.h"
#include "app/screens/setup/onboarding/onboarding_page_content.h"
#include "app/screens/setup/onboarding/onboarding_presentation_state.h"
#include "app/screens/setup/voice_selection/voice_catalog_list.h"
#include "app/screens/setup/voice_selection/voice_selection_panel_props.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kelmora {

class EntryProductArea;
class OnboardingStepper;
class VoicePreviewSession;
class VoiceScrollController;

// What the page's controls run; none of them is waited for.
struct OnboardingPresentationActions {
    std::function<void(OnboardingPresentationAction)> performPrimaryAction{};
    std::function<void(OnboardingPresentationAction)> performSecondaryAction{};
    std::function<void(const SystemVoice&)> selectVoice{};
    std::function<void(bool)> setBasicConsent{};
};

struct OnboardingPresentationViewProps {
    OnboardingPresentationState state{};
    std::function<void()> onBack{};
    OnboardingPresentationActions actions{};
    // A frozen launch-debug page.
    bool controlled = false;
};

// The voice panel's inputs for a voice page.
VoiceSelectionPanelProps onboardingVoicePanelProps(const OnboardingPresentationViewProps& props);

// Draws one wizard page: the header with Back, the six-step stepper (not in a voice change) and
// the page of the state's kind. Stateless: apply() with a new state keeps the page widget only
// when it can show the new state (a recording page's new reading repaints its meter alone).
class OnboardingPresentationView : public QWidget {
    Q_OBJECT
public:
    OnboardingPresentationView(std::shared_ptr<VoicePreviewSession> preview, VoiceScrollController* scroll,
                               VoiceRowKeys* rowKeys, QWidget* parent = nullptr);
    void apply(OnboardingPresentationViewProps props);

    QWidget* page() const noexcept { return page_; }
    EntryProductArea* area() const noexcept { return area_; }
    OnboardingStepper* stepper() const noexcept { return stepper_; }
    // Reads each result and failure page out as it appears.
    ui::LiveAnnouncer* announcer() const noexcept { return announcer_; }

private:
    std::function<void()> primaryHandler() const;
    QString pageIdentity() const;
    QWidget* buildPage();
    QWidget* buildIntro();
    QWidget* buildMessage();
    QWidget* buildVoicePage();
    QWidget* inSkeleton(QWidget* page);

    std::shared_ptr<VoicePreviewSession> preview_;
    QPointer<VoiceScrollController> scroll_;
    VoiceRowKeys* rowKeys_;
    OnboardingPresentationViewProps props_;
    EntryProductArea* area_;
    QWidget* frame_;
    OnboardingStepper* stepper_;
    ui::LiveAnnouncer* announcer_;
    QPointer<QWidget> page_;
    QString pageIdentity_;
    std::exception_ptr pageFailure_;
    QWidget* reusable_ = nullptr;
};

} // namespace kelmora
