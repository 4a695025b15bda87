#pragma once

#include <QString>

#include <optional>

namespace kelmora::ui {

// Where a translation puts an embedded part (a glyph, a bold name): U+FFFC.
inline constexpr QChar placeholderCharacter = QChar(0xFFFC);

// A text split at its placeholders: the piece before the first, and the piece between the first
// and the second (the rest when there is one only; absent without a placeholder). Text after a
// second placeholder is dropped.
struct PlaceholderPieces {
    QString before;
    std::optional<QString> after{};
    bool operator==(const PlaceholderPieces&) const = default;
};

PlaceholderPieces splitAtPlaceholder(const QString& text);

} // namespace kelmora::ui
