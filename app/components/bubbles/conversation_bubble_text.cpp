/*
 * Keeps a column of text views in step with a list of paragraphs. apply() returns early on equal
 * props, works out one style for the whole text, then trims or extends the views and reuses the
 * rest, so a view keeps its pointer while its index exists.
 */
#include "app/components/bubbles/conversation_bubble_text.h"

#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"

#include <QVBoxLayout>

namespace kelmora {

namespace {
constexpr int paragraphGap = 8;
}

ConversationBubbleText::ConversationBubbleText(const ConversationBubbleTextProps& props, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(paragraphGap);
    apply(props);
}

void ConversationBubbleText::apply(const ConversationBubbleTextProps& props)
{
    // applied_ lets the first call through even when its props equal the default props_.
    if (applied_ && props == props_)
        return;
    applied_ = true;
    props_ = props;
    ui::TextStyle style = props.style;
    if (props.color)
        style.color = *props.color;
    style = props.englishFace ? ui::inEnglish(style) : ui::inSans(this, style);

    const QStringList& texts = props.paragraphs;
    // Going from 3 paragraphs to 1 deletes the last two views; a deleted widget also leaves its
    // layout.
    while (paragraphs_.size() > texts.size())
        delete paragraphs_.takeLast();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The list is at most one view short here, so appending makes index i valid.
        if (i == paragraphs_.size()) {
            auto* view = new ui::TextView(this);
            layout()->addWidget(view);
            paragraphs_.append(view);
        }
        ui::TextView* view = paragraphs_[i];
        view->setTextStyle(style);
        view->setText(texts[i]);
        if (props.paragraphIdStem) {
            const QString id = *props.paragraphIdStem + QStringLiteral("-paragraph-") + QString::number(i + 1);
            const ui::VisualElementSpec spec{.id = id, .role = QStringLiteral("text"), .semanticPublicId = id};
            if (ui::ElementTag* tag = ui::elementTagsOf(view).value(0))
                tag->update(spec);
            else
                ui::markElement(view, spec);
            view->setObjectName(id);
        }
    }
}

} // namespace kelmora
