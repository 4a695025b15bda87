#pragma once

#include "app/conversation/focus/conversation_focus.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace kelmora {

// The five conversation modes with a note that choosing sends the tutor a short message. It has
// no close action of its own: the screen's flag decides whether it shows.
class ConversationModeMenu : public QWidget {
    Q_OBJECT

public:
    ConversationModeMenu(std::optional<ConversationModeChoice> current,
                         std::function<void(const ConversationModeChoice&)> pick, QWidget* parent);

    const QList<QAbstractButton*>& options() const noexcept { return options_; }

    static constexpr int menuWidth = 340;

private:
    QList<QAbstractButton*> options_{};
};

} // namespace kelmora
