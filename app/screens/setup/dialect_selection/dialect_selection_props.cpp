/*
 * Lists the dialect choices in display order and derives their identifiers.
 */
#include "app/screens/setup/dialect_selection/dialect_selection_props.h"

#include "base/enum_names.h"

namespace kelmora {

QList<DialectChoiceProps> dialectSelectionChoices()
{
    QList<DialectChoiceProps> choices;
    for (const EnglishDialect dialect : {EnglishDialect::us, EnglishDialect::uk}) {
        // The member name ends both identifiers, so renaming an enumerator changes them for
        // whoever looks the buttons up.
        const QString name = memberName(dialect);
        choices.append({.dialect = dialect,
                        .semanticsIdentifier = QStringLiteral("choose-variant-") + name,
                        .key = QStringLiteral("select-dialect-") + name});
    }
    return choices;
}

} // namespace kelmora
