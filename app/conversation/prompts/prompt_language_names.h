#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QString>

namespace kelmora {

// "American English" or "British English", as prompts name the conversation's dialect.
QString dialectPromptName(EnglishDialect dialect);

} // namespace kelmora
