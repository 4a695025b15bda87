#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/surfaces/frame_semantics.h"

class QVBoxLayout;

namespace kelmora {

struct CardFrameProps {
    QColor fill;
    QColor border;
    double radius = 0;
    QMargins padding{};
    FrameSemantics semantics{};
    bool operator==(const CardFrameProps&) const = default;
};

// A padded box with a fill, a 1-unit border and a radius, holding a column of children.
class CardFrame : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit CardFrame(const CardFrameProps& props, QWidget* parent = nullptr);
    void apply(const CardFrameProps& props);
    QVBoxLayout* column() const noexcept { return column_; }

private:
    QVBoxLayout* column_;
};

} // namespace kelmora
