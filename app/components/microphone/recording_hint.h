#pragma once

#include "app/components/foundation/text_view.h"

namespace kelmora {

// "Speak now - press ■ when you're done.": the localised hint with the red stop glyph in its
// sentence; accessibility reads the text with U+25A0 in the glyph's place.
class RecordingHint : public ui::TextView {
    Q_OBJECT

public:
    explicit RecordingHint(const QString& key, QWidget* parent = nullptr);

    // The stop glyph's box in the last paint (empty before one).
    QRectF stopGlyphBox() const noexcept { return glyphBox_; }

    static constexpr double glyphSize = 12;

private:
    void refresh();

    QRectF glyphBox_;
};

} // namespace kelmora
