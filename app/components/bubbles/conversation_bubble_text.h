#pragma once

#include "app/components/foundation/text_style.h"
#include "app/components/foundation/text_styles.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}

struct ConversationBubbleTextProps {
    // The paragraphs as the text's splitter made them (tutorReplyParagraphs).
    QStringList paragraphs{};
    // None: ink.
    std::optional<QColor> color{};
    // The English face of the typography; false keeps the inherited face.
    bool englishFace = true;
    // Each paragraph's element id is the stem, "-paragraph-" and its number from 1 (none: no ids).
    std::optional<QString> paragraphIdStem{};
    // Its colour gives way to `color`.
    ui::TextStyle style = TextStyles::bubbleText();
    bool operator==(const ConversationBubbleTextProps&) const = default;
};

// The paragraphs of a tutor or learner text, 8 apart, each a plain text view (never markup).
// No paragraphs make an empty column.
class ConversationBubbleText : public QWidget {
    Q_OBJECT

public:
    explicit ConversationBubbleText(const ConversationBubbleTextProps& props, QWidget* parent = nullptr);
    void apply(const ConversationBubbleTextProps& props);
    const QList<ui::TextView*>& paragraphs() const noexcept { return paragraphs_; }

private:
    ConversationBubbleTextProps props_{};
    bool applied_ = false;
    QList<ui::TextView*> paragraphs_{};
};

} // namespace kelmora
