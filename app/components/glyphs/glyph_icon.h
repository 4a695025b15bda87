#pragma once

#include "app/components/glyphs/glyph.h"

#include <QWidget>

namespace kelmora {

// One glyph at exactly size x size, hidden from accessibility (the control around it speaks).
// It repaints only when the glyph, the colour or the stroke width changes.
class GlyphIcon : public QWidget {
    Q_OBJECT

public:
    struct Props {
        Glyph glyph = Glyph::check;
        double size = 24;
        QColor color = QColor(0xFF1D1A16);
        double strokeWidth = 2;
        bool operator==(const Props&) const = default;
    };

    explicit GlyphIcon(const Props& props, QWidget* parent = nullptr);

    void apply(const Props& props);
    const Props& props() const noexcept { return props_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props props_;
};

} // namespace kelmora
