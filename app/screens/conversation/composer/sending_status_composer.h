#pragma once

#include "app/screens/conversation/composer/dock_status_rows.h"

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}
class ComposerDockCard;

struct SendingStatusComposerProps {
    // False while the tutor's answer is awaited.
    bool showDots = true;
    // In training.
    bool highlighted = false;
    DockStatusRowsProps rows{};
};

// The card that stands in the dock while a message is on its way: the dock's status rows, then
// three still dots and "Message sent".
class SendingStatusComposer : public QWidget {
    Q_OBJECT

public:
    explicit SendingStatusComposer(const SendingStatusComposerProps& props, QWidget* parent = nullptr);

    void apply(const SendingStatusComposerProps& props);

    ComposerDockCard* card() const noexcept { return card_; }
    DockStatusRows* rows() const noexcept { return rows_; }
    QWidget* dots() const noexcept { return dots_; }
    ui::TextView* status() const noexcept { return status_; }

    static constexpr int dotSide = 7;
    static constexpr int dotGap = 7;
    static constexpr int dotsTrailing = 6;
    static constexpr int dotsGap = 8;
    static constexpr double sideInset = 48;

private:
    ComposerDockCard* card_;
    DockStatusRows* rows_;
    QWidget* dots_;
    ui::TextView* status_;
};

} // namespace kelmora
