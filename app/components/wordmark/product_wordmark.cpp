/*
 * Builds the wordmark as a text view under the given parent, with wrapping off so that narrow
 * space cannot break it.
 */
#include "app/components/wordmark/product_wordmark.h"

#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"

namespace kelmora {

ui::TextView* makeProductWordmark(QWidget* parent)
{
    auto* wordmark = new ui::TextView(QStringLiteral("KELMORA"), ui::inEnglish(TextStyles::wordmark(), true), parent);
    wordmark->setOptions({.softWrap = false, .maxLines = 1});
    return wordmark;
}

} // namespace kelmora
