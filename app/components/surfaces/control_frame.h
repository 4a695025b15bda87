#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/surfaces/frame_semantics.h"

namespace kelmora {

struct ControlFrameProps {
    QColor fill;
    QColor border;
    double radius = 24;
    double horizontalPadding = 14;
    double height = 32;
    FrameSemantics semantics{};
    bool operator==(const ControlFrameProps&) const = default;
};

// A box of the given height with a fill, a 1-unit border and the radius, holding one centred child.
class ControlFrame : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit ControlFrame(const ControlFrameProps& props, QWidget* parent = nullptr);
    void apply(const ControlFrameProps& props);
    void setChild(QWidget* child);

private:
    ControlFrameProps props_;
};

} // namespace kelmora
