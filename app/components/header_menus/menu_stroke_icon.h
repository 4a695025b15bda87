#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace kelmora {

// The open strokes only the header menus use.
enum class MenuStrokeGlyph { chevronDown, check };

// Strokes the glyph into the box (a 24-unit design box scaled to it), round caps and joins.
void paintMenuStrokeGlyph(QPainter& painter, const QRectF& box, MenuStrokeGlyph glyph, const QColor& color,
                          double strokeWidth);

// A square box of the size painting one stroke glyph; hidden from accessibility.
class MenuStrokeIcon : public QWidget {
    Q_OBJECT

public:
    struct Props {
        MenuStrokeGlyph glyph = MenuStrokeGlyph::chevronDown;
        double size = 12;
        double strokeWidth = 2;
        QColor color = QColor(0xFF1D1A16);
        // Turns, clockwise (0.5 points the chevron up).
        double turns = 0;
        bool operator==(const Props&) const = default;
    };

    explicit MenuStrokeIcon(const Props& props, QWidget* parent = nullptr);
    void apply(const Props& props);
    const Props& props() const noexcept { return props_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props props_;
};

} // namespace kelmora
