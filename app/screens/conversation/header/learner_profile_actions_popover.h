#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/core/model/user_configuration.h"
#include "app/screens/conversation/composer/composer_mode.h"

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class ActionButton;

struct LearnerProfileActionsProps {
    UserProfile profile{};
    // The edits are refused while a turn is in flight.
    bool busy = false;
    std::function<void(ProfileEdit)> startEdit{};
    std::function<void()> cancel{};
};

// The small menu under the learner's profile pill: name and level, "Change name",
// "Change level" and "Cancel", on a 266-wide card.
class LearnerProfileActionsPopover : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit LearnerProfileActionsPopover(const LearnerProfileActionsProps& props, QWidget* parent = nullptr);

    void apply(const LearnerProfileActionsProps& props);
    ui::TextView* nameValue() const noexcept { return nameValue_; }
    ui::TextView* levelValue() const noexcept { return levelValue_; }
    ActionButton* editNameButton() const noexcept { return editName_; }
    ActionButton* editLevelButton() const noexcept { return editLevel_; }
    ActionButton* cancelButton() const noexcept { return cancel_; }

    static constexpr int cardWidth = 266;
    static constexpr int padding = 13;

private:
    ui::TextView* nameValue_;
    ui::TextView* levelValue_;
    ActionButton* editName_;
    ActionButton* editLevel_;
    ActionButton* cancel_;
};

} // namespace kelmora
