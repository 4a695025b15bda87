#pragma once

#include <QImage>
#include <QWidget>

namespace kelmora {

namespace ui {
class GrainTile;
}

// The application background: porcelain, a white glow from the top-left corner and the shared
// grain tile repeated one pixel per unit; children stand on it. The composed backdrop is kept
// for the widget's size, so a repaint is one copy.
class PorcelainBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit PorcelainBackdrop(QWidget* parent = nullptr);
    // The tile to repeat (the process's shared one unless told).
    void setGrainTile(ui::GrainTile* tile);

    // Paints the backdrop into any painter (the widget and benchmarks use it); false when the
    // grain was missing.
    static bool paintBackdrop(QPainter& painter, const QRectF& area, ui::GrainTile& tile);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::GrainTile* tile_;
    QImage composed_;
};

} // namespace kelmora
