/*
 * Finds text widths by measuring the same text repeatedly through the layout engine. A bisection
 * narrows the width while the line count holds, and a second test detects a last line made of one
 * CJK character. The last function combines the two and falls back to the full width when
 * balancing does not help.
 */
#include "app/components/foundation/balanced_width.h"

#include <cmath>

namespace kelmora::ui {

namespace {

// Fourteen halvings shrink a range of 400 px to about 0.02 px.
constexpr int searchSteps = 14;

TextMeasurement measureAt(const BalancedWidthRequest& request, double width)
{
    return TextLayoutEngine::measure(request.text, request.style, request.options, width, request.baseFont);
}

bool isCjk(char32_t character)
{
    switch (QChar::script(character)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

} // namespace

double balancedWidth(const BalancedWidthRequest& request)
{
    const int target = measureAt(request, request.width).lineCount;
    double low = request.narrowest;
    double high = request.width;
    // high always holds a width known to keep the line count, starting with request.width, so high
    // is the one returned. low is only a bound.
    for (int step = 0; step < searchSteps; ++step) {
        const double middle = (low + high) / 2;
        if (measureAt(request, middle).lineCount <= target)
            high = middle;
        else
            low = middle;
    }
    // The rounding can pass the given width: if high stays just under 300, the result is 301.
    // widthAvoidingLoneCjkCharacter caps it for that reason.
    return std::ceil(high) + 1;
}

bool endsInLoneCjkCharacter(const BalancedWidthRequest& request, double width)
{
    const QString text = request.text.plainText();
    qsizetype last = text.size() - 1;
    while (last >= 0 && (text[last].isPunct() || text[last].isSpace()))
        --last;
    // A surrogate is half of a character outside the basic plane, so text ending in one is
    // answered with false.
    if (last < 0 || text[last].isSurrogate() || !isCjk(text[last].unicode()))
        return false;
    const int lines = measureAt(request, width).lineCount;
    if (lines < 2)
        return false;
    // Without that character the text needs a line less: the character stood alone.
    BalancedWidthRequest without = request;
    without.text = TextSpan::plain(QString(text).remove(last, 1));
    return measureAt(without, width).lineCount < lines;
}

double widthAvoidingLoneCjkCharacter(BalancedWidthRequest request)
{
    if (!endsInLoneCjkCharacter(request, request.width))
        return request.width;
    // For 21 characters of 20 px at a width of 200, the lines hold 10, 10 and 1. The search from
    // 100 settles just above 140 and returns about 142, which gives three lines of 7.
    request.narrowest = request.width / 2;
    const double balanced = balancedWidth(request);
    return endsInLoneCjkCharacter(request, balanced) ? request.width : std::min(balanced, request.width);
}

} // namespace kelmora::ui
