/*
 * Finds one line count that fits the texts of the whole tutor catalogue, so that all cards of the
 * grid can share a height.
 */
#include "app/screens/setup/tutor_selection/tutor_grid_layout.h"

#include "app/components/foundation/keep_all_korean.h"
#include "app/components/foundation/text_layout.h"
#include "app/components/foundation/text_style.h"
#include "app/components/foundation/text_styles.h"
#include "app/texts/tutor_catalog.h"
#include "app/texts/tutor_texts.h"

#include <QWidget>

#include <algorithm>

namespace kelmora {

namespace {
// The member pointer lets perspectives and style labels share one loop. floor is the starting
// maximum: with floor 3, texts of 2 and 4 lines give 4, texts of 1 and 2 lines give 3.
int mostLines(const QWidget* context, const ui::TextStyle& style, double width, int floor,
              QString (TutorTexts::*text)(const QString&) const)
{
    const TutorTexts texts = TutorTexts::of(context);
    const ui::TextStyle face = ui::inSans(context, style);
    int lines = floor;
    for (const Tutor& tutor : tutorCatalog()) {
        // Measured in its displayed form, so that the line breaks counted are those the card
        // shows.
        const QString shown = ui::displayedText(context, (texts.*text)(tutor.id));
        const ui::TextMeasurement measured = ui::TextLayoutEngine::measure(
            ui::TextSpan::plain(shown), face, {.alignment = Qt::AlignHCenter}, width, context->font());
        lines = std::max(lines, measured.lineCount);
    }
    return lines;
}
} // namespace

int tutorDescriptionLines(const QWidget* context, double width)
{
    return mostLines(context, TextStyles::tutorCardDescription(), width, 3, &TutorTexts::perspective);
}

int tutorStyleLabelLines(const QWidget* context, double width)
{
    return mostLines(context, TextStyles::tutorStyleLabel(), width - 22, 1, &TutorTexts::style);
}

} // namespace kelmora
