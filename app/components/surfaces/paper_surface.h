#pragma once

#include "app/components/foundation/decorated_box.h"

namespace kelmora {

struct PaperSurfaceProps {
    double radius = 0;
    // Top to bottom.
    QList<ui::GradientStop> verticalGradient{};
    std::optional<QColor> flatFill{};
    QList<ui::BoxShadow> shadows{};
    QMargins padding{};
    bool operator==(const PaperSurfaceProps&) const = default;
};

// A paper box (radius, shadows, gradient) around the padded child, with a 1-unit white line
// inside its top edge.
class PaperSurface : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit PaperSurface(const PaperSurfaceProps& props = {}, QWidget* parent = nullptr);
    void apply(const PaperSurfaceProps& props);
    void setChild(QWidget* child);
    const PaperSurfaceProps& props() const noexcept { return props_; }

private:
    PaperSurfaceProps props_;
};

} // namespace kelmora
