/*
 * Places the header's children by hand, without a QLayout. apply creates, updates or deletes the
 * optional back button and pills, then placeContent positions those that exist. heightForWidth
 * reports the height that placement needs, and both rely on rowHeight, so a change to one has to
 * be matched in the other. Placement runs again on a resize and on a LayoutRequest.
 */
#include "app/components/wizard_frame/top_header.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/back_button.h"
#include "app/components/wizard_frame/entry_header_pills.h"
#include "app/components/wordmark/product_wordmark.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kelmora {

TopHeader::TopHeader(const TopHeaderProps& props, QWidget* parent)
    : QWidget(parent)
    , wordmark_(makeProductWordmark(this))
{
    ui::setKey(wordmark_, QStringLiteral("app-wordmark"));
    ui::markElement(wordmark_, {.id = QStringLiteral("app-wordmark"), .role = QStringLiteral("wordmark")});
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    apply(props);
}

// Can be called any number of times: a child that stays is updated in place and keeps its own
// state, and one whose condition no longer holds is removed.
void TopHeader::apply(const TopHeaderProps& props)
{
    props_ = props;
    if (props_.back) {
        if (!back_) {
            back_ = new BackButton(props_.back, this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            back_->show();
        } else {
            back_->setPressed(props_.back);
        }
    } else {
        // The QPointer clears itself on deletion, so rowHeight and placeContent then see no
        // button; deleting a null pointer does nothing.
        delete back_;
    }
    if (props_.showHeaderPills && props_.dialect) {
        const EntryHeaderPillsProps pills{.dialect = *props_.dialect, .dialectSelected = props_.dialectSelected};
        if (!pills_) {
            pills_ = new EntryHeaderPills(pills, this);
            pills_->show();
        } else {
            pills_->apply(pills);
        }
    } else {
        delete pills_;
    }
    updateGeometry();
    placeContent();
}

int TopHeader::rowHeight() const
{
    const int wordmark = wordmark_->sizeHint().height();
    return back_ ? std::max(wordmark, back_->sizeHint().height()) : wordmark;
}

// With a row 40 high and no pills this gives 14 + 40 + 14 = 68. Pills add a gap of 12 and their
// own height at the width less 48.
int TopHeader::heightForWidth(int width) const
{
    int height = padding.top() + rowHeight() + padding.bottom();
    if (pills_)
        height += pillsGap + pills_->heightForWidth(width - padding.left() - padding.right());
    return height;
}

QSize TopHeader::sizeHint() const
{
    return {padding.left() + wordmark_->sizeHint().width() + padding.right(), heightForWidth(1180)};
}

QSize TopHeader::minimumSizeHint() const
{
    // The zero width lets the header narrow freely, while the height follows the present width, or
    // 1180 when there is none.
    return {0, heightForWidth(width() > 0 ? width() : 1180)};
}

void TopHeader::placeContent()
{
    const int row = rowHeight();
    const QSize mark = wordmark_->sizeHint();
    // Centred on the whole header, never shifted by the back button.
    wordmark_->setGeometry((width() - mark.width()) / 2, padding.top() + (row - mark.height()) / 2, mark.width(),
                           mark.height());
    if (back_) {
        const QSize hint = back_->sizeHint();
        back_->setGeometry(padding.left(), padding.top() + (row - hint.height()) / 2, hint.width(), hint.height());
    }
    if (pills_) {
        const int inner = std::max(0, width() - padding.left() - padding.right());
        pills_->setGeometry(padding.left(), padding.top() + row + pillsGap, inner, pills_->heightForWidth(inner));
    }
}

void TopHeader::resizeEvent(QResizeEvent*)
{
    placeContent();
}

bool TopHeader::event(QEvent* event)
{
    // A child without a parent layout announces a changed size hint by this event, so the header
    // has to place it again itself.
    if (event->type() == QEvent::LayoutRequest)
        placeContent();
    return QWidget::event(event);
}

void TopHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), DesignTokens::color(Palette::hairline));
}

} // namespace kelmora
