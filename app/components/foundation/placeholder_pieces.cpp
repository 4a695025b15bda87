/*
 * Cuts a text at its placeholder characters and keeps the first two pieces, so "a", placeholder,
 * "b" gives before "a" and after "b".
 */
#include "app/components/foundation/placeholder_pieces.h"

#include <QStringList>

namespace kelmora::ui {

PlaceholderPieces splitAtPlaceholder(const QString& text)
{
    const QStringList pieces = text.split(placeholderCharacter);
    // Splitting gives at least one piece, even for an empty text, so first() is valid here.
    PlaceholderPieces result{pieces.first()};
    if (pieces.size() > 1)
        result.after = pieces[1];
    return result;
}

} // namespace kelmora::ui
