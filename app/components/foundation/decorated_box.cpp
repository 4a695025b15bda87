#include "app/components/foundation/decorated_box.h"

#include "app/components/foundation/shadow_image_cache.h"
#include "app/components/foundation/ui_environment.h"
#include "base/detached_task.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelmora::ui {

namespace {

int reachOf(const QList<Decoration>& layers)
{
    double reach = 0;
    for (const Decoration& layer : layers)
        reach = std::max(reach, shadowReach(layer));
    return int(std::ceil(reach));
}

// How far into the box from each side the shadows of all layers may still change.
int shadowEndOf(const QList<Decoration>& layers)
{
    double end = 0;
    for (const Decoration& layer : layers)
        end = std::max(end, shadowEndLength(layer));
    return int(end);
}

// A shorter length whose middle is drawn out to the given one, or the length itself when that
// would save too little.
int drawnOutFrom(int length, int end)
{
    constexpr int shortestCut = 16;
    const int shortLength = 2 * end + 1;
    return length - shortLength >= shortestCut ? shortLength : length;
}

// The shadows of a short box drawn out to a long one's: the middle column and row of the box
// (`middle` from the image's corner) stand for all those the long box has more.
QImage drawnOutShadows(const QImage& painted, QSize size, QPoint middle)
{
    const QSize cut = size - painted.size();
    if (cut.width() == 0 && cut.height() == 0)
        return painted;
    QImage full(size, QImage::Format_ARGB32_Premultiplied);
    if (full.isNull())
        return full;
    const auto* const source = reinterpret_cast<const quint32*>(painted.constBits());
    const qsizetype sourceStride = painted.bytesPerLine() / 4;
    auto* const target = reinterpret_cast<quint32*>(full.bits());
    const qsizetype targetStride = full.bytesPerLine() / 4;
    const int head = cut.width() > 0 ? middle.x() + 1 : painted.width();
    const int tail = painted.width() - head;
    for (int y = 0; y < size.height(); ++y) {
        const int sourceY = y <= middle.y() ? y : std::max(middle.y(), y - cut.height());
        const quint32* from = source + sourceY * sourceStride;
        quint32* to = target + y * targetStride;
        std::copy(from, from + head, to);
        std::fill(to + head, to + head + cut.width(), from[head - 1]);
        std::copy(from + head, from + head + tail, to + head + cut.width());
    }
    return full;
}

bool hasShadows(const QList<Decoration>& layers)
{
    return std::any_of(layers.begin(), layers.end(), [](const Decoration& layer) { return !layer.shadows.isEmpty(); });
}

// Whether the widget paints what the shadows of the boxes inside it lie on. A decorated box
// without layers paints nothing: the shadows would be clipped to it for no reason.
bool paintsUnderShadows(const QWidget* widget)
{
    if (widget->isWindow() || widget->autoFillBackground() || widget->testAttribute(Qt::WA_OpaquePaintEvent))
        return true;
    const auto* box = qobject_cast<const DecoratedBox*>(widget);
    return box && !box->layers().isEmpty();
}

// The nearest ancestor that paints (a window, a filled or opaque widget, another decorated
// box with layers): plain containers between it and the box paint nothing, so shadows painted
// there show through them unclipped, as shadows of the design do.
QWidget* shadowHostOf(const QWidget* box)
{
    QWidget* host = box->parentWidget();
    while (host && !paintsUnderShadows(host) && host->parentWidget())
        host = host->parentWidget();
    return host;
}

// The part of the host in which the box can be seen: scroll viewports between them clip it.
QRect visibleAreaIn(const QWidget* host, const QWidget* box)
{
    QRect area = host->rect();
    for (const QWidget* ancestor = box->parentWidget(); ancestor && ancestor != host;
         ancestor = ancestor->parentWidget()) {
        const auto* scrollArea = qobject_cast<const QAbstractScrollArea*>(ancestor->parentWidget());
        if (scrollArea && scrollArea->viewport() == ancestor)
            area &= QRect(ancestor->mapTo(host, QPoint()), ancestor->size());
    }
    return area;
}

} // namespace

// Lives on a shadow host and paints its decorated descendants' shadows right after the host's
// own paint, before any child paints itself.
class ShadowCaster : public QObject {
public:
    static QString casterName() { return QStringLiteral("qt_kelmora_shadow_caster"); }

    explicit ShadowCaster(QWidget* host)
        : QObject(host)
        , host_(host)
    {
        setObjectName(casterName());
        host->installEventFilter(this);
    }

    static void attach(DecoratedBox* box)
    {
        QWidget* host = shadowHostOf(box);
        if (!host)
            return;
        auto* caster = dynamic_cast<ShadowCaster*>(host->findChild<QObject*>(casterName(), Qt::FindDirectChildrenOnly));
        if (!caster)
            caster = new ShadowCaster(host);
        if (box->shadowCaster_ == caster)
            return;
        if (auto* previous = static_cast<ShadowCaster*>(box->shadowCaster_.data()))
            previous->boxes_.removeOne(box);
        box->shadowCaster_ = caster;
        caster->add(box);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != host_ || event->type() != QEvent::Paint)
            return false;
        // The host paints itself first; the shadows go on top of that, under the children.
        static_cast<QObject*>(host_)->event(event);
        runGuarded(QStringLiteral("decorated_box.paint_shadows"),
                   [&] { paintShadows(static_cast<QPaintEvent*>(event)->rect()); });
        return true;
    }

private:
    void add(DecoratedBox* box)
    {
        // Boxes gone are dropped once the list has doubled, so adding stays constant on average.
        if (boxes_.size() >= 2 * std::max<qsizetype>(livingAtLastSweep_, 16)) {
            boxes_.removeAll(nullptr);
            livingAtLastSweep_ = boxes_.size();
        }
        boxes_.append(box);
    }

    void paintShadows(const QRect& area)
    {
        QPainter painter(host_);
        for (const QPointer<const DecoratedBox>& box : std::as_const(boxes_)) {
            // An ancestor may have moved the box under another host without telling it.
            if (!box || box->shadowCaster_ != this || shadowHostOf(box) != host_)
                continue;
            // Only boxes under the painted area cost more than this test: the others, scrolled
            // away or elsewhere in the host, make no shadow image.
            const QPoint origin = box->mapTo(host_, QPoint()) + box->shadowOrigin();
            const QPoint reach = -box->shadowOrigin();
            const QRect shadowArea(origin, box->size() + QSize(2 * reach.x(), 2 * reach.y()));
            if (!area.intersects(shadowArea) || !box->isVisibleTo(host_))
                continue;
            const QRect clip = area & visibleAreaIn(host_, box);
            if (!clip.intersects(shadowArea))
                continue;
            const QImage& shadows = box->shadowImage();
            if (shadows.isNull())
                continue;
            painter.setClipRect(clip);
            painter.drawImage(origin, shadows);
        }
    }

    QWidget* host_;
    QList<QPointer<const DecoratedBox>> boxes_;
    qsizetype livingAtLastSweep_ = 0;
};

DecoratedBox::DecoratedBox(QWidget* parent)
    : QWidget(parent)
{
    attachToParent();
}

DecoratedBox::~DecoratedBox()
{
    if (!shadowHost_ || !isVisible())
        return;
    // Posted: a box may go with its host, and a host being destroyed must not be marked for
    // painting; a call posted to the host is dropped with it.
    QMetaObject::invokeMethod(
        shadowHost_.data(), [host = shadowHost_, area = previousArea_] { host->update(area); }, Qt::QueuedConnection);
}

void DecoratedBox::setLayers(QList<Decoration> layers)
{
    if (layers == layers_)
        return;
    const bool paintedBefore = !layers_.isEmpty();
    layers_ = std::move(layers);
    shadowSize_ = QSize();
    shapesSize_ = QSize();
    attachToParent();
    update();
    updateShadowArea();
    if (paintedBefore != !layers_.isEmpty()) {
        // The boxes inside now cast their shadows onto this box, or no longer.
        for (DecoratedBox* inner : findChildren<DecoratedBox*>()) {
            inner->attachToParent();
            inner->updateShadowArea();
        }
    }
}

void DecoratedBox::setContent(QWidget* child, const QMargins& padding)
{
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    if (!box) {
        box = new QVBoxLayout(this);
        box->setSpacing(0);
    }
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != child)
            old->deleteLater();
        delete item;
    }
    box->setContentsMargins(padding);
    if (child)
        box->addWidget(child);
}

void DecoratedBox::setCenteredContent(QWidget* child)
{
    setContent(child);
    if (child)
        layout()->setAlignment(child, Qt::AlignCenter);
}

const QImage& DecoratedBox::shadowImage() const
{
    if (shadowSize_ == size())
        return shadowImage_;
    shadowSize_ = size();
    shadowImage_ = QImage();
    if (!hasShadows(layers_) || size().isEmpty())
        return shadowImage_;
    const int reach = reachOf(layers_);
    // Every long box of these layers draws out the one short box's shadows, blurred once.
    const int end = shadowEndOf(layers_);
    const QSize painted(drawnOutFrom(width(), end), drawnOutFrom(height(), end));
    const auto paint = [&] {
        QImage image(painted + QSize(2 * reach, 2 * reach), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (const Decoration& layer : layers_)
            paintDecorationShadows(painter, QRectF(QPointF(reach, reach), QSizeF(painted)), layer);
        return image;
    };
    // Equal boxes under one window share their blurred shadows.
    UiEnvironment* environment = UiEnvironment::of(this);
    const QImage shortShadows = environment ? environment->shadowImages().imageFor(painted, layers_, paint) : paint();
    shadowImage_ = shortShadows.isNull()
        ? shortShadows
        : drawnOutShadows(shortShadows, size() + QSize(2 * reach, 2 * reach), QPoint(reach + end, reach + end));
    return shadowImage_;
}

QPoint DecoratedBox::shadowOrigin() const
{
    const int reach = reachOf(layers_);
    return {-reach, -reach};
}

void DecoratedBox::paintEvent(QPaintEvent*)
{
    runGuarded(QStringLiteral("decorated_box.paint"), [&] {
        if (shapesSize_ != size()) {
            shapesSize_ = size();
            shapes_.clear();
            for (const Decoration& layer : std::as_const(layers_))
                shapes_.append(decorationShapes(QRectF(rect()), layer));
        }
        QPainter painter(this);
        for (qsizetype i = 0; i < layers_.size(); ++i)
            paintDecorationBody(painter, QRectF(rect()), layers_[i], shapes_[i]);
        paintContent(painter);
    });
}

void DecoratedBox::paintContent(QPainter&)
{
}

bool DecoratedBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        attachToParent();
        break;
    case QEvent::Show:
        // An ancestor may have moved under another host since the box was made.
        attachToParent();
        updateShadowArea();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
        updateShadowArea();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DecoratedBox::attachToParent()
{
    if (hasShadows(layers_))
        ShadowCaster::attach(this);
}

void DecoratedBox::updateShadowArea()
{
    // The old and the new place of the shadows both need the host's paint.
    if (shadowHost_)
        shadowHost_->update(previousArea_);
    shadowHost_ = hasShadows(layers_) ? shadowHostOf(this) : nullptr;
    if (shadowHost_) {
        const int reach = reachOf(layers_);
        // Shadows show only where a scroll view shows the box: a box scrolled off has the host
        // repaint nothing around the view (the header above a history, the dock below it).
        previousArea_ = QRect(mapTo(shadowHost_, QPoint()), size()).adjusted(-reach, -reach, reach, reach)
            & visibleAreaIn(shadowHost_, this);
        shadowHost_->update(previousArea_);
    }
}

} // namespace kelmora::ui
