/*
 * Draws a rounded button holding two texts and a chevron, which it positions by hand instead of
 * through a layout. apply() stores the props and passes them to the children, the enabled state,
 * the opacity and the semantics, then requests new geometry and places the children again.
 * sizeHint() and place() add up the same child hints and gaps and must be changed together, or the
 * parts no longer fit the size the pill asks for. Enter and leave events track the hover, which
 * together with the open prop decides the border.
 */
#include "app/screens/conversation/focus_row/conversation_mode_pill.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph.h"
#include "app/texts/app_localizations.h"
#include "app/texts/conversation_mode_texts.h"
#include "base/detached_task.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kelmora {

namespace {

constexpr int chevronSize = 12;
constexpr int chevronGap = 8;
constexpr double disabledOpacity = 0.55;

// The upward chevron, turned by half a turn while the menu is open.
class TurnedChevron : public QWidget {
public:
    explicit TurnedChevron(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(chevronSize, chevronSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Repaints only on a real change, as apply() calls this each time.
    void setTurned(bool turned)
    {
        if (turned_ == turned)
            return;
        turned_ = turned;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (turned_) {
            // Turns about the centre instead of the origin. At 12 by 12 the origin moves to (6,
            // 6), the half turn follows, and the shift back sends the corner (0, 0) to (12, 12);
            // rotating alone would draw the glyph outside the widget.
            painter.translate(width() / 2.0, height() / 2.0);
            painter.rotate(180);
            painter.translate(-width() / 2.0, -height() / 2.0);
        }
        paintGlyph(painter, QRectF(rect()), Glyph::chevronUp, DesignTokens::color(Palette::ink), 2);
    }

private:
    bool turned_ = false;
};

} // namespace

ConversationModePill::ConversationModePill(QWidget* parent)
    : QAbstractButton(parent)
    , lead_(new ui::TextView(this))
    , value_(new ui::TextView(this))
    , chevron_(new TurnedChevron(this))
{
    // Makes Qt repaint the button when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
    lead_->setOptions({.softWrap = false, .maxLines = 1});
    value_->setOptions({.softWrap = false, .maxLines = 1});
    // A press on a text or on the chevron should count as a press on the pill, so none of the
    // parts takes mouse events.
    for (QWidget* part : {static_cast<QWidget*>(lead_), static_cast<QWidget*>(value_), chevron_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setKey(lead_, QStringLiteral("conversation-mode-lead"));
    ui::markElement(lead_, {.id = QStringLiteral("conversation-mode-lead"), .role = QStringLiteral("text")});
    ui::setKey(value_, QStringLiteral("conversation-mode-value"));
    ui::markElement(value_, {.id = QStringLiteral("conversation-mode-value"), .role = QStringLiteral("text")});
    ui::setKey(this, QStringLiteral("conversation-mode-change"));
    ui::markElement(this, {.id = QStringLiteral("conversation-mode-change"), .role = QStringLiteral("button")});
    // Reads props_ at click time, so this one connection serves each later apply().
    connect(this, &QAbstractButton::clicked, this, guardQtCallback(QStringLiteral("focus_row.mode_pill"), [this] {
                if (props_.enabled && props_.tap)
                    props_.tap();
            }));
    // Comes last because apply() writes to all the children. The default props leave the pill
    // disabled, closed and without a mode until its owner applies real ones.
    apply({});
}

// The texts and their styles are set before the geometry calls at the end, because those measure
// the children's size hints.
void ConversationModePill::apply(const ConversationModePillProps& props)
{
    props_ = props;
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const ConversationModeTexts modes(texts);
    const bool known = props.choice.has_value();
    // Selects the wording of both the lead and the accessibility label, so the two cannot disagree
    // about whether a mode is known.
    const QString state = known ? QStringLiteral("known") : QStringLiteral("unknown");

    lead_->setTextStyle(ui::inSans(this, TextStyles::pillLead()));
    lead_->setText(texts->conversationModeLead(state));

    const ui::TextStyle value = known
        ? TextStyles::pillValue()
        : TextStyles::pillValue().withWeight(QFont::Medium).withColor(DesignTokens::color(Palette::softInk));
    value_->setTextStyle(ui::inSans(this, value));
    value_->setText(known ? modes.pillName(props.choice->learnerGoal) : texts->conversationModeUnknownValue());
    static_cast<TurnedChevron*>(chevron_)->setTurned(props.open);

    setEnabled(props.enabled);
    // A pill disabled under the pointer would otherwise keep its hover look. Once enabled again it
    // waits for the next enter event.
    if (!props.enabled)
        hovered_ = false;
    setCursor(props.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Setting a null effect deletes the old one. While the pill stays disabled the existing effect
    // is kept, so repeated calls do not create another.
    if (props.enabled) {
        setGraphicsEffect(nullptr);
    } else if (!graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(disabledOpacity);
        setGraphicsEffect(dim);
    }
    ui::setSemantics(this,
                     {.identifier = QStringLiteral("conversation-mode-change"),
                      .label = texts->conversationModeChangeAccessibility(
                          known ? modes.name(props.choice->learnerGoal) : QString(), state),
                      .role = ui::SemanticsRole::button,
                      .excludeChildren = true,
                      .enabled = props.enabled,
                      .expanded = props.open});
    // The parent's layout reacts to this later, so the parts are placed at once for the current
    // size, and resizeEvent() places them again if the size then changes.
    updateGeometry();
    place();
    update();
}

void ConversationModePill::setOneLine(bool oneLine)
{
    if (oneLine == oneLine_)
        return;
    oneLine_ = oneLine;
    updateGeometry();
    place();
}

// With a lead of 60 by 14 and a value of 100 by 18, two lines need 14 + 100 + 8 + 12 + 12 = 146 by
// 5 + 32 + 5 = 42. One line needs 14 + 165 + 8 + 12 + 12 = 211, and its height of 28 is raised to
// the minimum of 36.
QSize ConversationModePill::sizeHint() const
{
    const QSize lead = lead_->sizeHint();
    const QSize value = value_->sizeHint();
    const int text = oneLine_ ? lead.width() + oneLineGap + value.width() : std::max(lead.width(), value.width());
    const int textHeight = oneLine_ ? std::max(lead.height(), value.height()) : lead.height() + value.height();
    return {padding.left() + text + chevronGap + chevronSize + padding.right(),
            std::max(minimumHeight, padding.top() + textHeight + padding.bottom())};
}

// Equal to the preferred size, so a layout that respects minimum sizes does not squeeze the texts,
// which cannot wrap.
QSize ConversationModePill::minimumSizeHint() const
{
    return sizeHint();
}

// Works from the real height and centres within it, so the parts stay in the middle when the pill
// is made taller than its hint.
void ConversationModePill::place()
{
    const QSize lead = lead_->sizeHint();
    const QSize value = value_->sizeHint();
    if (oneLine_) {
        // Bottoms aligned, which in one line height keeps the two baselines within a pixel.
        const int valueTop = (height() - value.height()) / 2;
        // In a height of 36 with a value 18 high and a lead 14 high, valueTop is 9 and leadTop 9 +
        // 18 - 14 = 13, so both end at 27.
        const int leadTop = valueTop + value.height() - lead.height();
        lead_->setGeometry(padding.left(), leadTop, lead.width(), lead.height());
        const int valueLeft = padding.left() + lead.width() + oneLineGap;
        value_->setGeometry(valueLeft, valueTop, value.width(), value.height());
        chevron_->move(valueLeft + value.width() + chevronGap, (height() - chevronSize) / 2);
        return;
    }
    const int textHeight = lead.height() + value.height();
    const int top = (height() - textHeight) / 2;
    const int textWidth = std::max(lead.width(), value.width());
    // Both texts get the wider one's width, so they share a left edge and the chevron keeps its
    // distance from the longer text.
    lead_->setGeometry(padding.left(), top, textWidth, lead.height());
    value_->setGeometry(padding.left(), top + lead.height(), textWidth, value.height());
    chevron_->move(padding.left() + textWidth + chevronGap, (height() - chevronSize) / 2);
}

void ConversationModePill::resizeEvent(QResizeEvent*)
{
    place();
}

// Ignored while disabled, which keeps an inert pill from looking active.
void ConversationModePill::enterEvent(QEnterEvent*)
{
    if (!props_.enabled)
        return;
    hovered_ = true;
    update();
}

void ConversationModePill::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void ConversationModePill::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("focus_row.mode_pill.paint"), [&] {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so that the one-pixel border, centred on its path, covers whole
        // pixels and is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, Radius::card, Radius::card);
        painter.fillPath(path, DesignTokens::color(props_.open ? Palette::stateFill : Palette::hoverTint));
        // An open menu keeps the stronger border even after the pointer has left for the menu.
        const bool strong = props_.open || (hovered_ && props_.enabled);
        painter.setPen(QPen(DesignTokens::color(strong ? Palette::quietBorder : Palette::hairline), 1));
        painter.drawPath(path);
    });
}

} // namespace kelmora
