#pragma once

#include "base/ordered_map.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kelmora {

// Values of a text's {name} placeholders, by name.
using TextParameters = OrderedMap<QString>;

// The placeholder names of a text ({name}: letters, digits and "_" in braces), each once, in
// order of first occurrence. Braces around anything else are plain text.
QStringList placeholderNames(QStringView text);

// The text with every placeholder that has a value replaced, in one pass from left to right: a
// value is never scanned for placeholders, so a learner named "{dialect}" stays "{dialect}".
// Placeholders without a value stay as they are.
QString fillPlaceholders(QStringView text, const TextParameters& parameters);

} // namespace kelmora
