#include "app/screens/setup/voice_selection/voice_list_frame.h"

#include "app/components/foundation/overlay_scroll_bar.h"
#include "app/components/foundation/r12_tokens.h"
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
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        runGuarded(QStringLiteral("voice_list.overlay"), [&] {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF fade(1, height() - 1 - fadeHeight, width() - 1 - fadeRightInset, fadeHeight);
            QLinearGradient gradient(fade.bottomLeft(), fade.topLeft());
            QColor page = R12Tokens::color(R12Palette::hoverTint);
            gradient.setColorAt(0, page);
            page.setAlpha(0);
            gradient.setColorAt(1, page);
            painter.fillRect(fade, gradient);
            ui::Decoration border;
            border.radii = ui::CornerRadii::all(frameRadius);
            border.border = ui::BorderSide{R12Tokens::color(R12Palette::controlBorder), 1};
            ui::paintDecorationBody(painter, QRectF(rect()), border);
        });
    }
};

} // namespace

void setUpVoicePageScroll(QScrollArea* scroll, QWidget* content)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    new ui::OverlayScrollBar(scroll, ui::ThumbVisibility::whileScrolling);
    // The view sizes the content by its height for the view's width: the texts wrap, and
    // minimum heights measured at other widths play no part.
    content->setMinimumSize(1, 1);
    scroll->setWidget(content);
    // The scroll area fills its widget by default; the surface below shows through instead.
    content->setAutoFillBackground(false);
}

VoiceListFrame::VoiceListFrame(QWidget* parent)
    : ui::DecoratedBox(parent)
    , scrollArea_(new QScrollArea(this))
    , overlay_(new ListOverlay(this))
{
    ui::Decoration paper;
    paper.radii = ui::CornerRadii::all(frameRadius);
    paper.fill = R12Tokens::color(R12Palette::paper);
    paper.shadows = {{QColor(0x59, 0x45, 0x2E, 20), QPointF(0, 6), 18, 0}};
    setLayers({paper});
}

void VoiceListFrame::setScrolledContent(QWidget* content)
{
    setUpVoicePageScroll(scrollArea_, content);
}

void VoiceListFrame::resizeEvent(QResizeEvent* event)
{
    ui::DecoratedBox::resizeEvent(event);
    scrollArea_->setGeometry(rect().adjusted(1, 1, -1, -1));
    overlay_->setGeometry(rect());
    overlay_->raise();
}

} // namespace kelmora
