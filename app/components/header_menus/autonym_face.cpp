#include "app/components/header_menus/autonym_face.h"

#include "app/texts/learner_typography.h"

namespace kelmora {

ui::TextStyle inOwnFace(const LearnerLanguageAutonym& entry, ui::TextStyle textStyle)
{
    textStyle.families = Typography(entry.typesetLocale()).sans(textStyle.font()).families();
    // The language's own face whatever the UI language.
    textStyle.typographyFace = ui::TypographyFace::none;
    return textStyle;
}

} // namespace kelmora
