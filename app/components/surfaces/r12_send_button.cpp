/*
 * Combines a button with a separate text view as its label, and ties the enabled state to whether
 * a press action is stored. setPressAction() stores the action, sets the state and then calls
 * applyInk(), which colours the label and asks for a repaint; paintEvent() reads the same state to
 * pick the gold or the disabled fill. No layout manages the label, so resizeEvent() places it by
 * hand.
 */
#include "app/components/surfaces/r12_send_button.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/surfaces/r12_gold_surface.h"
#include "base/detached_task.h"

#include <QPainter>

#include <cmath>

namespace kelmora {

namespace {
constexpr int sidePadding = 26;
constexpr int buttonHeight = 52;
constexpr int leastWidth = 94;
} // namespace

R12SendButton::R12SendButton(QWidget* parent)
    : QAbstractButton(parent)
    , label_(new ui::TextView(this))
{
    // Lets clicks on the text reach the button underneath.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(buttonHeight);
    setEnabled(false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, ui::guarded(QStringLiteral("send_button.press"), [this] {
                if (press_)
                    press_();
            }));
    applyInk();
}

void R12SendButton::setLabel(const QString& label)
{
    label_->setText(label);
    updateGeometry();
    // New text may leave the button's size unchanged, in which case Qt sends no resize event, so
    // the label is placed directly.
    resizeEvent(nullptr);
}

void R12SendButton::setPressAction(std::function<void()> press)
{
    press_ = std::move(press);
    setEnabled(bool(press_));
    // Has to follow setEnabled(), because the ink is chosen from isEnabled().
    applyInk();
}

void R12SendButton::applyInk()
{
    const QRgb ink = isEnabled() ? R12Palette::ink : R12Palette::softInk;
    label_->setTextStyle(ui::inSans(this, R12Tokens::actionLabel()).withColor(R12Tokens::color(ink)));
    update();
}

QSize R12SendButton::sizeHint() const
{
    // A label 30 wide gives 30 + 52 = 82 and is raised to 94; one 60 wide gives 112.
    return {std::max(leastWidth, label_->sizeHint().width() + 2 * sidePadding), buttonHeight};
}

QSize R12SendButton::minimumSizeHint() const
{
    return sizeHint();
}

void R12SendButton::resizeEvent(QResizeEvent*)
{
    const QSize hint = label_->sizeHint();
    // The label yields before the side padding does: at width 94 a label wanting 60 gets 42 and
    // starts at x = 26. Below a width of 52 it gets zero, not a negative width.
    const int labelWidth = std::min(hint.width(), std::max(0, width() - 2 * sidePadding));
    label_->setGeometry((width() - labelWidth) / 2, (height() - hint.height()) / 2, labelWidth, hint.height());
}

void R12SendButton::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("send_button.paint"), [&] {
        QPainter painter(this);
        if (isEnabled()) {
            for (const ui::Decoration& layer : R12GoldSurface::layersFor({}))
                ui::paintDecorationBody(painter, QRectF(rect()), layer);
        } else {
            ui::Decoration disabled;
            disabled.radii = ui::CornerRadii::all(R12Radius::pill);
            disabled.fill = R12Tokens::color(R12Palette::disabledFill);
            ui::paintDecorationBody(painter, QRectF(rect()), disabled);
        }
    });
}

} // namespace kelmora
