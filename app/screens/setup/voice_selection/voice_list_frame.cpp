/*
 * Frames a scrolling list as a rounded card in two layers: the box itself paints the fill and
 * shadow, and an overlay above the scroll area paints the bottom fade and the border. Content
 * scrolls between the two, so it passes under the border line. resizeEvent keeps both children
 * matched to the frame, as no layout does it.
 */
#include "app/screens/setup/voice_selection/voice_list_frame.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/page_scroll.h"
#include "app/components/foundation/visual_element.h"
#include "base/detached_task.h"

#include <QPainter>
#include <QScrollArea>

namespace kelmora {

namespace {

constexpr double frameRadius = 14;
constexpr int fadeHeight = 28;
constexpr int fadeRightInset = 16;

class ListOverlay : public QWidget {
public:
    explicit ListOverlay(QWidget* parent)
        : QWidget(parent)
    {
        // The overlay covers the entire scroll area; without this it would swallow wheel and press
        // events meant for the list.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        runGuarded(QStringLiteral("voice_list.overlay"), [&] {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // Starts inside the 1-pixel border and stops short of the right edge. In a 560 by 400
            // frame it spans x 1 to 544 and y 371 to 399.
            const QRectF fade(1, height() - 1 - fadeHeight, width() - 1 - fadeRightInset, fadeHeight);
            QLinearGradient gradient(fade.bottomLeft(), fade.topLeft());
            QColor page = DesignTokens::color(Palette::hoverTint);
            gradient.setColorAt(0, page);
            // Same colour at zero alpha, so only the opacity changes up the gradient, not the hue.
            page.setAlpha(0);
            gradient.setColorAt(1, page);
            painter.fillRect(fade, gradient);
            ui::Decoration border;
            border.radii = ui::CornerRadii::all(frameRadius);
            border.border = ui::BorderSide{DesignTokens::color(Palette::controlBorder), 1};
            ui::paintDecorationBody(painter, QRectF(rect()), border);
        });
    }
};

} // namespace

VoiceListFrame::VoiceListFrame(QWidget* parent)
    : ui::DecoratedBox(parent)
    , scrollArea_(new QScrollArea(this))
    , overlay_(new ListOverlay(this))
{
    ui::Decoration paper;
    paper.radii = ui::CornerRadii::all(frameRadius);
    paper.fill = DesignTokens::color(Palette::paper);
    paper.shadows = {{QColor(0x59, 0x45, 0x2E, 20), QPointF(0, 6), 18, 0}};
    setLayers({paper});
}

void VoiceListFrame::setScrolledContent(QWidget* content)
{
    ui::setUpPageScroll(scrollArea_, content);
}

void VoiceListFrame::resizeEvent(QResizeEvent* event)
{
    ui::DecoratedBox::resizeEvent(event);
    // Leaves one pixel on every side for the border.
    scrollArea_->setGeometry(rect().adjusted(1, 1, -1, -1));
    overlay_->setGeometry(rect());
    overlay_->raise();
}

} // namespace kelmora
