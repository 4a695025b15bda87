#pragma once

#include "app/components/surfaces/frame_semantics.h"

#include <QColor>
#include <QWidget>

namespace kelmora {

class PorcelainBackdrop;

struct WorkSurfaceProps {
    double width = 1440;
    double height = 900;
    QColor background = QColor(0xFFF4EFE6);
    FrameSemantics semantics{};
    bool operator==(const WorkSurfaceProps&) const = default;
};

// A box of exactly the given size: the porcelain backdrop when the background is porcelain,
// else a plain fill. The child is placed by the caller inside `content()`.
class WorkSurface : public QWidget {
    Q_OBJECT

public:
    explicit WorkSurface(const WorkSurfaceProps& props, QWidget* parent = nullptr);
    void apply(const WorkSurfaceProps& props);
    // What the children stand on: the backdrop or the plain box.
    QWidget* content() const noexcept { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WorkSurfaceProps props_;
    QWidget* content_ = nullptr;
};

} // namespace kelmora
