#pragma once

#include "app/components/foundation/text_span.h"

#include <QList>

namespace kelmora {

// The corrected form in spans: every passage between a matched pair of quotation marks bold
// (the base style at weight 700; plain spans set no style of their own), the marks themselves plain and kept. Positions
// are UTF-16 units; word characters are ASCII letters and digits only. Passages do not nest, and an opener without its
// closer leaves the rest of the text plain.
QList<ui::TextSpan> buildCorrectionEnglishFormSpans(const QString& text, const ui::TextStyle& base);

} // namespace kelmora
