#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/surfaces/host_frame_semantics.h"

class QVBoxLayout;

namespace kelmora {

struct HostCardFrameProps {
    QColor fill;
    QColor border;
    double radius = 0;
    QMargins padding{};
    HostFrameSemantics semantics{};
    bool operator==(const HostCardFrameProps&) const = default;
};

// A padded box with a fill, a 1-unit border and a radius, holding a column of children.
class HostCardFrame : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit HostCardFrame(const HostCardFrameProps& props, QWidget* parent = nullptr);
    void apply(const HostCardFrameProps& props);
    QVBoxLayout* column() const noexcept { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace kelmora
