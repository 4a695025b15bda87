#pragma once

#include "app/conversation/focus/conversation_focus.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}

struct ConversationModePillProps {
    std::optional<ConversationModeChoice> choice{};
    bool enabled = false;
    bool open = false;
    std::function<void()> tap{};
};

// "I want to / make a decision" with a chevron: the anchor of the mode menu. Dimmed and inert
// while disabled.
class ConversationModePill : public QAbstractButton {
    Q_OBJECT

public:
    explicit ConversationModePill(QWidget* parent = nullptr);

    void apply(const ConversationModePillProps& props);
    // "I want to" beside the mode instead of above it, 36 high, where a short window needs the
    // height for the history.
    void setOneLine(bool oneLine);

    ui::TextView* lead() const noexcept { return lead_; }
    ui::TextView* value() const noexcept { return value_; }
    QWidget* chevron() const noexcept { return chevron_; }
    bool hoverLook() const noexcept { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int minimumHeight = 36;
    static constexpr QMargins padding{14, 5, 12, 5};
    static constexpr int oneLineGap = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void place();

    ConversationModePillProps props_;
    ui::TextView* lead_;
    ui::TextView* value_;
    QWidget* chevron_;
    bool hovered_ = false;
    bool oneLine_ = false;
};

} // namespace kelmora
