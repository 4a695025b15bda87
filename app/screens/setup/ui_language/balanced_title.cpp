/*
 * Turns a title width counted in characters into a real one by measuring "0" in the title's own
 * style, then narrows it in two steps that share one request. With a "0" 12 wide and 16
 * characters, full is 192 and narrowest 64.
 */
#include "app/screens/setup/ui_language/balanced_title.h"

#include "app/components/foundation/balanced_width.h"

namespace kelmora {

double balancedTitleWidth(const BalancedTitleRequest& request)
{
    const double full = ui::TextLayoutEngine::measure(ui::TextSpan::plain(QStringLiteral("0")), request.style, {},
                                                      ui::TextLayoutEngine::unbounded, request.baseFont)
                            .size.width()
        * request.widthInCharacters;
    ui::BalancedWidthRequest balanced{.text = ui::TextSpan::plain(request.text),
                                      .style = request.style,
                                      .width = full,
                                      .narrowest = full / 3,
                                      .baseFont = request.baseFont};
    // The balanced width replaces the full one before the second call, which therefore works on
    // the narrowed lines.
    balanced.width = ui::balancedWidth(balanced);
    return ui::widthAvoidingLoneCjkCharacter(balanced);
}

} // namespace kelmora
