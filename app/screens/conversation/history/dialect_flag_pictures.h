#pragma once

#include <QFont>
#include <QImage>

#include <optional>

namespace kelmora {

// The American and British flags of the dialect notes, drawn as pictures at the notes' font
// and drawn again only when that font changes. Shaping a colour emoji loads its bitmap, so the
// notes of one history share one drawing instead of making their own.
class DialectFlagPictures {
public:
    struct Flags {
        QImage american{};
        QImage british{};
    };

    const Flags& at(const QFont& font);

private:
    std::optional<QFont> font_{};
    Flags flags_{};
};

} // namespace kelmora
