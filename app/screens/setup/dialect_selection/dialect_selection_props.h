#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QList>
#include <QString>

namespace kelmora {

// One choice button of the dialect selection.
struct DialectChoiceProps {
    EnglishDialect dialect = EnglishDialect::us;
    QString semanticsIdentifier{};
    QString key{};
    bool operator==(const DialectChoiceProps&) const = default;
};

// American first, then British; the labels are the fixed dialect names.
QList<DialectChoiceProps> dialectSelectionChoices();

} // namespace kelmora
