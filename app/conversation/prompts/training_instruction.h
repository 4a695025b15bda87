#pragma once

#include "base/locale.h"

#include <QString>

namespace kelmora {

// The learner language's name of the action that ends a training conversation.
QString trainingFinishButtonName(const Locale& learnerLanguage);

// The instruction that turns the plain tutor prompt into a drill of one corrected form.
QString trainingConversationInstructionFor(const Locale& learnerLanguage);

} // namespace kelmora
