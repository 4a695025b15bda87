#pragma once

#include "app/components/foundation/decorated_box.h"
#include "app/components/glyphs/glyph_icon.h"

#include <optional>

namespace kelmora {

struct SoundCircleProps {
    Glyph glyph = Glyph::play;
    // 20 under replay buttons, 14 in the voice preview label.
    double glyphSize = 20;
    std::optional<QString> glyphKey{};
    double diameter = 28;
    bool operator==(const SoundCircleProps&) const = default;
};

// The round sound mark: a flat translation-green circle with a paper glyph for translate, a
// gold bead with an ink glyph otherwise; the glyph's paint owner "glyph" declares ink in both.
class SoundCircle : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit SoundCircle(const SoundCircleProps& props = {}, QWidget* parent = nullptr);
    void apply(const SoundCircleProps& props);
    GlyphIcon* glyphIcon() const noexcept { return icon_; }

    static ui::Decoration decorationFor(Glyph glyph);
    static QColor glyphColorFor(Glyph glyph);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SoundCircleProps props_;
    GlyphIcon* icon_;
};

} // namespace kelmora
