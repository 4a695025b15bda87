#pragma once

#include "app/components/foundation/constrained_box.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class DecoratedBox;
class WrapRow;
} // namespace ui
class ConversationBubbleText;
class ReplayButton;

// The reply bubble, or the paper bubble of a profile question (10 above and below, the
// inherited face, at most 748 wide).
enum class TutorBubbleForm { reply, profileQuestion };

struct TutorBubbleProps {
    // A key names the bubble element (role "chat_bubble") and the default listen button id.
    std::optional<QString> bubbleKey{};
    QStringList paragraphs{};
    std::optional<QString> replayId{};
    std::function<void()> onReplay{};
    // When present, the translate button "<translationId>-action" shows.
    std::optional<QString> translationId{};
    std::function<void()> onTranslate{};
    bool translationPending = false;
    bool fillAvailableWidth = false;
    // The daily usage limit blocks model actions: translate is dimmed and disabled.
    bool blocked = false;
    TutorBubbleForm form = TutorBubbleForm::reply;
};

// The replay id a bubble's listen button gets: the given one, else "<key>-replay", else
// "chat-bubble-replay".
QString resolvedReplayId(const TutorBubbleProps& props);

// A tutor text at the left: its paragraphs, then Listen and (while no translation is stored)
// Translate, right-aligned and wrapping.
class TutorBubble : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit TutorBubble(const TutorBubbleProps& props, QWidget* parent = nullptr);
    void apply(const TutorBubbleProps& props);

    // The bubble's own box (what the translation card below follows).
    ui::DecoratedBox* box() const noexcept { return box_; }
    ConversationBubbleText* text() const noexcept { return text_; }
    ReplayButton* listenButton() const noexcept { return listen_; }
    // Null while no translation id is given.
    ReplayButton* translateButton() const noexcept { return translate_; }

private:
    ui::DecoratedBox* box_;
    ConversationBubbleText* text_;
    ui::WrapRow* buttons_;
    ReplayButton* listen_;
    ReplayButton* translate_ = nullptr;
    std::optional<QString> markedKey_{};
    std::optional<TutorBubbleForm> form_{};
};

} // namespace kelmora
