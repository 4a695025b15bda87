/*
 * Draws the recording mark as three stacked boxes of equal size: two halos and, above them, the
 * disc with its stop square. A looping motion feeds a value to show, which turns it into an
 * opacity and a spread for each halo and replaces their layers. The disc is not touched by the
 * motion.
 */
#include "app/components/microphone/recording_indicator.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/indicator_motion.h"
#include "app/components/microphone/looping_motion.h"

#include <QPainter>

namespace kelmora {

namespace {

constexpr double stopSide = 18;

// The halo is a shadow with no offset and no blur, so the spread alone sets how far the solid ring
// reaches past the pill.
ui::Decoration halo(double alpha, double spread)
{
    QColor color = DesignTokens::color(Palette::haloRed);
    color.setAlphaF(float(alpha));
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    decoration.shadows = {ui::BoxShadow{color, QPointF(), 0, spread}};
    return decoration;
}

// The dark disc with its gold stop square.
class StopDisc : public ui::DecoratedBox {
public:
    explicit StopDisc(QWidget* parent)
        : DecoratedBox(parent)
    {
        ui::Decoration disc;
        disc.radii = ui::CornerRadii::all(Radius::pill);
        disc.gradient = DesignTokens::darkDisc();
        setLayers({disc});
    }

protected:
    void paintContent(QPainter& painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 52-unit disc the square starts at (52 - 18) / 2 = 17 and ends at 35 on both axes.
        const QRectF square((width() - stopSide) / 2, (height() - stopSide) / 2, stopSide, stopSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::color(Palette::goldOnDark));
        painter.drawRoundedRect(square, 4, 4);
    }
};

ui::DecoratedBox* haloBox(QWidget* parent, const QString& key)
{
    auto* box = new ui::DecoratedBox(parent);
    box->setGeometry(0, 0, RecordingIndicator::side, RecordingIndicator::side);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setKey(box, key);
    return box;
}

} // namespace

// Later siblings lie on top, so the disc must be created after both halos to cover their middle.
RecordingIndicator::RecordingIndicator(QWidget* parent)
    : QWidget(parent)
    , outer_(haloBox(this, QStringLiteral("r11-recording-halo-outer")))
    , inner_(haloBox(this, QStringLiteral("r11-recording-halo-inner")))
    , disc_(new StopDisc(this))
{
    setFixedSize(side, side);
    disc_->setGeometry(0, 0, side, side);
    ui::hideFromAccessibility(this);
    // Gives the halos their layers for the start of the cycle before the motion exists.
    show(0);
    motion_ = new LoopingMotion(this, Durations::recordingHaloCycle, LoopDirection::forwards,
                                [this](double value) { show(value); });
}

// This overload hides QWidget::show() in the class, so a call without an argument must name
// QWidget or go through a QWidget pointer.
void RecordingIndicator::show(double value)
{
    const RecordingHalos halos = recordingHalosAt(value);
    outer_->setLayers({halo(halos.outerAlpha, halos.outerSpread)});
    inner_->setLayers({halo(halos.innerAlpha, halos.innerSpread)});
}

} // namespace kelmora
