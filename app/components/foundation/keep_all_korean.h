#pragma once

#include "app/components/foundation/text_span.h"

#include <QString>

class QWidget;

namespace kelmora::ui {

// True for a UTF-16 unit of Hangul syllables or jamo.
bool isHangulUnit(QChar unit);

// The text with U+2060 WORD JOINER between every two adjacent Hangul units, so that line
// breaking keeps Korean words whole.
QString keepAllKorean(const QString& text);

// The span tree joined the same way across span borders (an embedded view breaks the run);
// a changed span reads its unjoined text (or its own label) to accessibility.
TextSpan keepAllKoreanSpan(const TextSpan& span);

// True when the locale in effect at the widget is Korean.
bool isKoreanContext(const QWidget* context);

// The text as a text view at that place shows it, for measuring.
QString displayedText(const QWidget* context, const QString& text);

} // namespace kelmora::ui
