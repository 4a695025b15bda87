#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/surfaces/host_frame_semantics.h"

namespace kelmora {

struct HostControlFrameProps {
    QColor fill;
    QColor border;
    double radius = 24;
    double horizontalPadding = 14;
    double height = 32;
    HostFrameSemantics semantics{};
    bool operator==(const HostControlFrameProps&) const = default;
};

// A box of the given height with a fill, a 1-unit border and the radius, holding one centred child.
class HostControlFrame : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit HostControlFrame(const HostControlFrameProps& props, QWidget* parent = nullptr);
    void apply(const HostControlFrameProps& props);
    void setChild(QWidget* child);

private:
    HostControlFrameProps props_;
};

} // namespace kelmora
