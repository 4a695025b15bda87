/*
 * Keeps three things in step: the stored press action, the enabled state and the colours.
 * setPressAction() changes the first two and calls applyInk() for the label, while paintEvent()
 * chooses the background from isEnabled() on each repaint. The text lives in a child view outside
 * any layout, so the size hints are computed from it and resizeEvent() centres it.
 */
#include "app/components/surfaces/send_button.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/surfaces/gold_surface.h"
#include "base/detached_task.h"

#include <QPainter>

#include <cmath>

namespace kelmora {

namespace {
constexpr int sidePadding = 26;
constexpr int buttonHeight = 52;
constexpr int leastWidth = 94;
} // namespace

SendButton::SendButton(QWidget* parent)
    : QAbstractButton(parent)
    , label_(new ui::TextView(this))
{
    // Without this the text view would take the mouse events that fall on it, and the button would
    // miss those clicks.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(buttonHeight);
    // There is no press action yet, so the button starts disabled.
    setEnabled(false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("send_button.press"), [this] {
                if (press_)
                    press_();
            }));
    applyInk();
}

void SendButton::setLabel(const QString& label)
{
    label_->setText(label);
    // Tells a surrounding layout that the hint depends on the new text; the direct resizeEvent()
    // call then covers the case where the button keeps its size.
    updateGeometry();
    resizeEvent(nullptr);
}

void SendButton::setPressAction(std::function<void()> press)
{
    press_ = std::move(press);
    setEnabled(bool(press_));
    applyInk();
}

void SendButton::applyInk()
{
    const QRgb ink = isEnabled() ? Palette::ink : Palette::softInk;
    label_->setTextStyle(ui::inSans(this, TextStyles::actionLabel()).withColor(DesignTokens::color(ink)));
    // The background depends on the enabled state too, so it is repainted along with the new ink.
    update();
}

QSize SendButton::sizeHint() const
{
    // The padding counts on both sides, so the minimum of 94 applies to labels up to 42 wide; at
    // 50 the button asks for 102.
    return {std::max(leastWidth, label_->sizeHint().width() + 2 * sidePadding), buttonHeight};
}

QSize SendButton::minimumSizeHint() const
{
    // Equal to the preferred size, so a layout that respects minimum hints does not squeeze the
    // label.
    return sizeHint();
}

void SendButton::resizeEvent(QResizeEvent*)
{
    const QSize hint = label_->sizeHint();
    // A button forced to 80 wide leaves 80 - 52 = 28 for the label, whatever its hint asks for
    // beyond that.
    const int labelWidth = std::min(hint.width(), std::max(0, width() - 2 * sidePadding));
    label_->setGeometry((width() - labelWidth) / 2, (height() - hint.height()) / 2, labelWidth, hint.height());
}

void SendButton::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("send_button.paint"), [&] {
        QPainter painter(this);
        if (isEnabled()) {
            // Default flags give the plain gold layers, painted in list order with the gloss over
            // the gold.
            for (const ui::Decoration& layer : GoldSurface::layersFor({}))
                ui::paintDecorationBody(painter, QRectF(rect()), layer);
        } else {
            ui::Decoration disabled;
            disabled.radii = ui::CornerRadii::all(Radius::pill);
            disabled.fill = DesignTokens::color(Palette::disabledFill);
            ui::paintDecorationBody(painter, QRectF(rect()), disabled);
        }
    });
}

} // namespace kelmora
