#include "app/screens/setup/ui_language/balanced_title.h"

#include "app/components/foundation/text_layout.h"

#include <cmath>

namespace kelmora {

namespace {
constexpr int searchSteps = 14;
}

double balancedTitleWidth(const BalancedTitleRequest& request)
{
    const auto measure = [&](const QString& text, double width) {
        return ui::TextLayoutEngine::measure(ui::TextSpan::plain(text), request.style, {}, width, request.baseFont);
    };
    const double full
        = measure(QStringLiteral("0"), ui::TextLayoutEngine::unbounded).size.width() * request.widthInCharacters;
    const auto lines = [&](double width) { return measure(request.text, width).lineCount; };
    const int target = lines(full);
    double low = full / 3;
    double high = full;
    for (int step = 0; step < searchSteps; ++step) {
        const double middle = (low + high) / 2;
        if (lines(middle) <= target)
            high = middle;
        else
            low = middle;
    }
    return std::ceil(high) + 1;
}

} // namespace kelmora
