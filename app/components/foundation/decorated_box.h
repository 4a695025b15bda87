#pragma once

#include "app/components/foundation/decoration.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace kelmora::ui {

class ShadowCaster;

// A box painted from decoration layers (bottom first). Its shadows and rings lie outside its
// rect and are painted by the nearest ancestor that paints (a box without layers does not), before
// that ancestor's children, so the widget's geometry is exactly the box.
class DecoratedBox : public QWidget {
    Q_OBJECT

public:
    explicit DecoratedBox(QWidget* parent = nullptr);
    // Has the host repaint where the shadows were: Qt repaints only the box's own rect.
    ~DecoratedBox() override;

    void setLayers(QList<Decoration> layers);
    // Puts the child inside the box with the padding (replacing any earlier child).
    void setContent(QWidget* child, const QMargins& padding = QMargins());
    // Puts the child in the middle of the box at its own size (replacing any earlier child).
    void setCenteredContent(QWidget* child);
    const QList<Decoration>& layers() const noexcept { return layers_; }

    // The shadows of every layer for the current size, and where the image's corner lies
    // relative to the box's corner.
    const QImage& shadowImage() const;
    QPoint shadowOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // Paints over the layers, below the children.
    virtual void paintContent(QPainter& painter);

private:
    void attachToParent();
    void updateShadowArea();

    QList<Decoration> layers_{};
    // The layers' shapes for `shapesSize_`.
    QList<DecorationShapes> shapes_{};
    QSize shapesSize_{};
    mutable QImage shadowImage_;
    mutable QSize shadowSize_;
    QRect previousArea_;
    QPointer<QWidget> shadowHost_;
    // The caster that lists this box, so registering again costs nothing.
    QPointer<QObject> shadowCaster_;
    friend class ShadowCaster;
};

} // namespace kelmora::ui
