/*
 * Lays out a title group and a fold indicator by hand inside a button that has no layout. The
 * indicator keeps its natural size at the right edge and the title gets the width left over, from
 * which the row's height follows. Both the height calculation and the placing go through
 * titleWidth, so the height a parent layout is told matches what is placed. Changes arrive through
 * apply, a resize or a layout request from a child, and each of them ends in place().
 */
#include "app/components/foldable/fold_toggle_row.h"

#include "app/components/foundation/constrained_box.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"

#include <QEvent>

#include <algorithm>

namespace kelmora {

namespace {
constexpr int leastGap = 8;
}

FoldToggleRow::FoldToggleRow(QWidget* titleGroup, const FoldToggleRowProps& props, QWidget* parent)
    : QAbstractButton(parent)
    , title_(titleGroup)
    , indicator_(new ui::TextView(this))
{
    title_->setParent(this);
    // Presses on the title or the indicator fall through to the row, which would otherwise miss
    // clicks that land on its own children.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->setOptions({.softWrap = false, .maxLines = 1});
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("fold_toggle_row.press"), [this] {
                // The handler is copied before the call because it may lead to apply, which
                // replaces props_ while the handler is still running. An empty handler makes the
                // press do nothing.
                if (const std::function<void()> toggle = props_.onToggle)
                    toggle();
            }));
    // Comes last, since it uses both child widgets and places them.
    apply(props);
}

void FoldToggleRow::apply(const FoldToggleRowProps& props)
{
    props_ = props;
    indicator_->setTextStyle(ui::inSans(this, TextStyles::foldIndicator().withColor(props.indicatorColor)));
    indicator_->setText(props.open ? QStringLiteral("⌃") : QStringLiteral("⌄"));
    ui::setSemantics(this,
                     {.role = ui::SemanticsRole::button,
                      .expanded = props.announcesOpen ? std::optional<bool>(props.open) : std::nullopt});
    updateGeometry();
    // The parent layout may leave the row at the same size, and then no resize event would move
    // the children for the new padding or indicator.
    place();
}

// findChildren does not return the object it is called on, so a title group that is itself a text
// view is added separately, at the front. The indicator is a child of the row, not of the group,
// so its arrow is not read out. A group showing "Audio" and "Ready" gives "Audio Ready".
QString FoldToggleRow::accessibleText() const
{
    QStringList texts;
    for (const ui::TextView* text : title_->findChildren<ui::TextView*>())
        if (!text->isHidden() && !text->plainText().isEmpty())
            texts.append(text->plainText());
    if (const auto* text = qobject_cast<const ui::TextView*>(title_))
        texts.prepend(text->plainText());
    return texts.join(QLatin1Char(' '));
}

// With a width of 300, side paddings of 14 and an indicator 12 wide, the title gets 300 - 28 - 12
// - 8 = 252.
int FoldToggleRow::titleWidth(int width) const
{
    // Never below what the group's fixed parts (a glyph, a gap) need: a narrower group would
    // squeeze its text to a negative width.
    return std::max(title_->minimumSizeHint().width(),
                    width - props_.padding.left() - props_.padding.right() - indicator_->sizeHint().width() - leastGap);
}

int FoldToggleRow::heightForWidth(int width) const
{
    const int content = std::max(ui::heightAtWidth(title_, titleWidth(width)), indicator_->sizeHint().height());
    return props_.padding.top() + content + props_.padding.bottom();
}

QSize FoldToggleRow::sizeHint() const
{
    const QSize title = title_->sizeHint();
    const QSize indicator = indicator_->sizeHint();
    return {props_.padding.left() + title.width() + leastGap + indicator.width() + props_.padding.right(),
            props_.padding.top() + std::max(title.height(), indicator.height()) + props_.padding.bottom()};
}

// With no minimum of its own the row can be made narrower than its natural width; heightForWidth
// then gives the height the wrapped title needs.
QSize FoldToggleRow::minimumSizeHint() const
{
    return {0, 0};
}

// Centres both parts vertically within the padding: a title 24 high in an inner height of 40
// starts 8 below the top padding. The max with 0 keeps content that is too tall at the top padding
// instead of above it.
void FoldToggleRow::place()
{
    const int innerHeight = height() - props_.padding.top() - props_.padding.bottom();
    const int titleW = titleWidth(width());
    const int titleH = ui::heightAtWidth(title_, titleW);
    title_->setGeometry(props_.padding.left(), props_.padding.top() + std::max(0, innerHeight - titleH) / 2, titleW,
                        titleH);
    const QSize indicator = indicator_->sizeHint();
    indicator_->setGeometry(width() - props_.padding.right() - indicator.width(),
                            props_.padding.top() + std::max(0, innerHeight - indicator.height()) / 2, indicator.width(),
                            indicator.height());
}

void FoldToggleRow::resizeEvent(QResizeEvent*)
{
    place();
}

// QAbstractButton leaves this method pure virtual, so the override must exist even though it draws
// nothing.
void FoldToggleRow::paintEvent(QPaintEvent*)
{
    // The card behind paints the row.
}

bool FoldToggleRow::event(QEvent* event)
{
    // Because the row has no layout, Qt posts this event to it when a visible child's size hint
    // changes. The parent is told of the new hint, and the children are placed again in case the
    // row's size stays the same.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
        return true;
    }
    return QAbstractButton::event(event);
}

} // namespace kelmora
