#include "app/learner_language/learner_language_tag.h"

#include "app/learner_language/learner_language_names.h"
#include "app/texts/localization_scope.h"
#include "base/errors.h"

namespace kelmora {

QString learnerLanguageTag(const QObject* context)
{
    const LocalizationScope* scope = LocalizationScope::nearest(context);
    if (!scope)
        throw StateError(QStringLiteral("No localization scope above this place."));
    return LearnerLanguageNames::tagOf(scope->locale());
}

} // namespace kelmora
