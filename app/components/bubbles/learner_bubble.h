#pragma once

#include "app/components/foundation/constrained_box.h"

#include <QStringList>

#include <optional>

namespace kelmora {

namespace ui {
class DecoratedBox;
}
class ConversationBubbleText;

struct LearnerBubbleProps {
    std::optional<QString> bubbleKey{};
    QStringList paragraphs{};
};

// The learner's message at the right, at most 80 % of the width: paper text on the dark ramp.
class LearnerBubble : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit LearnerBubble(const LearnerBubbleProps& props, QWidget* parent = nullptr);
    void apply(const LearnerBubbleProps& props);
    ui::DecoratedBox* box() const noexcept { return box_; }
    ConversationBubbleText* text() const noexcept { return text_; }

private:
    ui::DecoratedBox* box_;
    ConversationBubbleText* text_;
    std::optional<QString> markedKey_{};
    bool marked_ = false;
};

// The tutor's turn while the reply is awaited: the typing dots on a paper bubble, a live
// region "Tutor is typing", as wide as its content.
class TutorTypingBubble : public ui::ConstrainedBox {
    Q_OBJECT

public:
    explicit TutorTypingBubble(const QString& bubbleKey, QWidget* parent = nullptr);
    ui::DecoratedBox* box() const noexcept { return box_; }

private:
    ui::DecoratedBox* box_;
};

} // namespace kelmora
