#pragma once

#include "app/components/foundation/ui_environment.h"

#include <QWidget>

#include <limits>

namespace kelmora {

class WorkSurface;

// The geometry of a work area for the space offered (an infinite offer is unbounded).
struct WorkAreaGeometry {
    double surfaceWidth = 0;
    double surfaceHeight = 0;
    double contentWidth = 0;
};

// The porcelain work surface every full screen stands on: as wide as the window (at most 1440
// in the fixed mode), 900 high in the fixed mode, the content at most 1180 wide (unless wide)
// at the top centre. The surface carries the node "element.product-work-surface".
class ProductWorkArea : public QWidget {
    Q_OBJECT

public:
    explicit ProductWorkArea(QWidget* parent = nullptr);

    void setWide(bool wide);
    // The screen shown in the content box.
    void setChild(QWidget* child);
    WorkSurface* surface() const noexcept { return surface_; }

    static constexpr double fixedSurfaceWidth = 1440;
    static constexpr double defaultSurfaceHeight = 900;
    static constexpr double maximumContentWidth = 1180;
    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    static double surfaceWidthFor(ui::ProductWindowMode mode, double offeredMaxWidth);
    static WorkAreaGeometry geometryFor(ui::ProductWindowMode mode, double offeredMaxWidth, double offeredMaxHeight,
                                        bool wide);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void relayout();
    void listenToEnvironment();

    bool wide_ = false;
    WorkSurface* surface_;
    QWidget* content_;
    QWidget* child_ = nullptr;
    QMetaObject::Connection modeConnection_;
    // The surface's label follows the UI language.
    QMetaObject::Connection textsConnection_;
};

} // namespace kelmora
