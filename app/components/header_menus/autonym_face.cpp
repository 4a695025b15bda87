#include "app/components/header_menus/autonym_face.h"

#include "app/texts/learner_typography.h"

namespace kelmora {

ui::TextStyle inOwnFace(const LearnerLanguageAutonym& entry, ui::TextStyle textStyle)
{
    textStyle.families = R12Typography(entry.typesetLocale()).sans(textStyle.font()).families();
    return textStyle;
}

} // namespace kelmora
