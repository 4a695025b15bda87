#pragma once

#include "app/screens/setup/onboarding/onboarding_screen_controller.h"
#include "app/screens/setup/voice_selection/voice_catalog_list.h"

#include <QWidget>

namespace kelmora {

class OnboardingPresentationView;
class VoiceScrollController;

// The onboarding wizard on screen: its controller, the voice list's scroll position and row
// keys, and the presentation view redrawn after every change of the page.
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(OnboardingScreenRequest request, QWidget* parent = nullptr);
    ~OnboardingScreen() override;

    OnboardingScreenController& controller() noexcept { return *controller_; }
    OnboardingPresentationView* view() const noexcept { return view_; }
    VoiceScrollController* voiceScroll() const noexcept { return scroll_; }

    static constexpr std::chrono::milliseconds rowScrollDuration{180};

private:
    void redraw();
    // A list not laid out yet (a voice change opens with it) is waited for, up to `framesLeft` frames.
    void scrollRowIntoView(const QString& voiceId, int framesLeft);
    static constexpr int rowScrollFrames = 6;

    OnboardingScreenController* controller_;
    VoiceScrollController* scroll_;
    VoiceRowKeys rowKeys_;
    OnboardingPresentationView* view_;
};

} // namespace kelmora
