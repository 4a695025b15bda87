#pragma once

#include "base/locale.h"

#include <QString>

#include <optional>

namespace kelmora {

// How the learner's language is keyed and named in model prompts.
namespace LearnerLanguageNames {

// The key of a locale: "zh_Hant" with a script, else "pt_PT" with a country, else "de".
QString tagOf(const Locale& locale);

// The language's English name; a locale outside the 31 raises a state error.
QString englishName(const Locale& locale);

// The script's English name, for languages not written in Latin script; a locale outside
// the 31 raises a state error.
std::optional<QString> scriptName(const Locale& locale);

} // namespace LearnerLanguageNames

} // namespace kelmora
