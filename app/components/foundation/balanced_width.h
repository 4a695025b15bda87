#pragma once

#include "app/components/foundation/text_layout.h"

namespace kelmora::ui {

struct BalancedWidthRequest {
    TextSpan text{};
    // Already in its face.
    TextStyle style{};
    TextLayoutOptions options{};
    // The widest the text may be, and the narrowest the search goes.
    double width = 0;
    double narrowest = 0;
    QFont baseFont{};
};

// The narrowest width (searched down to `narrowest`, plus one) at which the text keeps the line
// count it has at `width`, so that its lines come out nearly equal.
double balancedWidth(const BalancedWidthRequest& request);

// Whether, laid out at that width, the text's last line is one Chinese, Japanese or Korean
// character (closing punctuation aside): a line of its own for a single character reads as a
// fault in those scripts.
bool endsInLoneCjkCharacter(const BalancedWidthRequest& request, double width);

// `request.width`, or, when the text would end in a lone CJK character there, the balanced width
// (down to half of it) that gives that character company.
double widthAvoidingLoneCjkCharacter(BalancedWidthRequest request);

} // namespace kelmora::ui
