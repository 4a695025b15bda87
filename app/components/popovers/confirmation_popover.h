/*
 * Declares a card that asks for a yes or a no. Its owner passes texts, callbacks and identifiers
 * in one struct and calls apply() with a whole new struct to change them.
 */
#pragma once

#include "app/components/foundation/decorated_box.h"

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}
class ActionButton;

struct ConfirmationPopoverProps {
    QString title{};
    QString body{};
    QString confirmLabel{};
    // Both callbacks go to the buttons as their press actions.
    std::function<void()> cancel{};
    std::function<void()> confirm{};
    QString cancelKey{};
    QString confirmKey{};
    std::optional<QString> cancelIdentifier{};
    std::optional<QString> confirmIdentifier{};
};

// The yes/no card of the headers: 326 wide, title, body, then Cancel (text) and the gold
// confirm action at the right.
class ConfirmationPopover : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit ConfirmationPopover(const ConfirmationPopoverProps& props, QWidget* parent = nullptr);
    // Replaces all the fields at once: one left out falls back to its default rather than keeping
    // the earlier value.
    void apply(const ConfirmationPopoverProps& props);

    // apply() keeps the same widgets, so these pointers stay unchanged.
    ActionButton* cancelButton() const noexcept { return cancel_; }
    ActionButton* confirmButton() const noexcept { return confirm_; }
    ui::TextView* title() const noexcept { return title_; }
    ui::TextView* body() const noexcept { return body_; }

    static constexpr int cardWidth = 326;
    // On both sides together 38, which leaves 326 - 38 = 288 between the paddings.
    static constexpr int padding = 19;

private:
    ui::TextView* title_;
    ui::TextView* body_;
    ActionButton* cancel_;
    ActionButton* confirm_;
};

} // namespace kelmora
