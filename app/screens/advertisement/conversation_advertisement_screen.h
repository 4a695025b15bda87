#pragma once

#include <QWidget>

#include <functional>

namespace kelmora {

class ConversationAdvertisementHeader;
class ProductWorkArea;

struct ConversationAdvertisementProps {
    // Leaves the advertisement for the conversation.
    std::function<void()> close{};
    // The application data is usable, so closing is possible.
    bool closeReady = false;
};

// The advertisement shown after every tenth completed turn: a header and an empty, identified
// slot on the full work area. It takes the focus once shown, so Escape closes it without a
// click (only while closing is ready; key repeats too, but one close per screen).
class ConversationAdvertisementScreen : public QWidget {
    Q_OBJECT

public:
    explicit ConversationAdvertisementScreen(const ConversationAdvertisementProps& props, QWidget* parent = nullptr);

    void apply(const ConversationAdvertisementProps& props);

    ConversationAdvertisementHeader* header() const noexcept { return header_; }
    QWidget* slot() const noexcept { return slot_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void requestClose();
    void takeFocus();

    ConversationAdvertisementProps props_;
    ProductWorkArea* area_;
    ConversationAdvertisementHeader* header_;
    QWidget* slot_;
    bool closed_ = false;
    bool focusTaken_ = false;
};

} // namespace kelmora
