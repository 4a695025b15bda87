#include "app/components/wordmark/product_wordmark.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"

namespace kelmora {

ui::TextView* makeProductWordmark(QWidget* parent)
{
    ui::TextStyle style;
    style.fontSize = 21;
    style.letterSpacing = 2.52;
    style.height = 1.4;
    style.color = DesignTokens::color(Palette::ink);
    auto* wordmark = new ui::TextView(QStringLiteral("KELMORA"), ui::inEnglish(style, true), parent);
    wordmark->setOptions({.softWrap = false, .maxLines = 1});
    return wordmark;
}

} // namespace kelmora
