#pragma once

#include "app/screens/setup/profile_setup/profile_setup_screen_controller.h"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class ProductWorkArea;
class ProfileComposer;
class ProfileLevelChoices;
class ProfileQuestionRow;
class ActionButton;
class TopHeader;
class TutorIdentityBlock;

// The profile set-up screen ("collect-user-profile"): the header with Back (`onClose`), the
// tutor's band, the question in a scrolling message area with the level choices on the level
// question, and the composer dock. It owns its controller and shows nothing once the profile is
// saved; the navigator then moves on.
class ProfileSetupScreen : public QWidget {
    Q_OBJECT

public:
    ProfileSetupScreen(ProfileSetupScreenDependencies dependencies, std::function<void()> onClose,
                       QWidget* parent = nullptr);
    ~ProfileSetupScreen() override;

    ProfileSetupScreenController& controller() noexcept { return *controller_; }
    ProfileComposer* composer() const noexcept { return composer_; }
    QScrollArea* messages() const noexcept { return messages_; }

private:
    void refresh();
    void scheduleRefresh();

    std::function<void()> onClose_;
    ProfileSetupScreenController* controller_ = nullptr;
    ProductWorkArea* area_;
    TopHeader* header_;
    TutorIdentityBlock* identity_;
    QScrollArea* messages_;
    ProfileQuestionRow* question_;
    QWidget* levelSection_;
    ProfileLevelChoices* levelChoices_;
    ui::DecoratedBox* levelError_;
    ui::TextView* levelErrorText_;
    ActionButton* levelCancel_;
    ProfileComposer* composer_;
    bool focusedOnce_ = false;
};

} // namespace kelmora
