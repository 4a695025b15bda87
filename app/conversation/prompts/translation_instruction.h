#pragma once

#include "base/locale.h"

#include <QString>

namespace kelmora {

// The system message of a tutor-text translation into the learner language.
QString tutorTranslationInstruction(const Locale& learnerLanguage);

} // namespace kelmora
