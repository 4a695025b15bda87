/*
 * Finds the tag's width by measuring the scaled text again at widths growing in steps of 4.
 */
#include "app/components/header_menus/needs_setup_width.h"

#include "app/components/foundation/text_layout.h"

namespace kelmora {

double needsSetupTagWidth(const NeedsSetupWidthRequest& request)
{
    ui::TextStyle style = request.style;
    style.fontSize *= request.textScale;
    const ui::TextSpan span = ui::TextSpan::plain(request.text);
    double width = needsSetupBaseWidth;
    while (true) {
        const ui::TextMeasurement measurement
            = ui::TextLayoutEngine::measure(span, style, {}, width - 2 * needsSetupPadding, request.baseFont);
        // The second test ends the loop for text that never fits, at the first width past 400.
        if (measurement.lineCount <= 2 || width > 400)
            return width;
        width += 4;
    }
}

} // namespace kelmora
