#pragma once

#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class ActionButton;

struct ConversationAdvertisementHeaderProps {
    std::function<void()> close{};
    // The close action is offered only when true.
    bool closeReady = false;
};

// The advertisement's 48 px porcelain bar: "AD" at the start and, once closing is possible,
// "Close ad" at the end.
class ConversationAdvertisementHeader : public QWidget {
    Q_OBJECT

public:
    explicit ConversationAdvertisementHeader(const ConversationAdvertisementHeaderProps& props,
                                             QWidget* parent = nullptr);

    void apply(const ConversationAdvertisementHeaderProps& props);

    ui::TextView* label() const noexcept { return label_; }
    // nullptr while closing is not ready.
    ActionButton* closeAction() const noexcept { return close_; }

    static constexpr int barHeight = 48;
    // Keeps "AD" and "Close ad" off the window's edges.
    static constexpr int sideInset = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTexts();

    ConversationAdvertisementHeaderProps props_;
    ui::TextView* label_;
    ActionButton* close_ = nullptr;
};

} // namespace kelmora
