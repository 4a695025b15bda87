#pragma once

#include "app/components/foundation/text_style.h"
#include "app/texts/learner_language_autonyms.h"

namespace kelmora {

// The style in the sans face of the language's own typeset locale, so each autonym is drawn
// with its script's fonts.
ui::TextStyle inOwnFace(const LearnerLanguageAutonym& entry, ui::TextStyle textStyle);

} // namespace kelmora
