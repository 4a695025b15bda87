/*
 * Checks that the learner language tag of an object follows the localization scope around it,
 * including later locale changes, and that an object without a scope raises a StateError.
 */
#include "app/learner_language/learner_language_tag.h"
#include "app/texts/localization_scope.h"
#include "base/errors.h"
#include "tests/support/qt_printers.h"

#include <QObject>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(LearnerLanguageTagTest, IsTheTagOfTheNearestScope)
{
    QObject root;
    auto* scope = new LocalizationScope(Locale::withCountry("pt", "PT"), &root);
    // The scope was created with root, not with child, so the lookup has to pass through the
    // parent.
    QObject child(&root);
    EXPECT_EQ(learnerLanguageTag(&child), QStringLiteral("pt_PT"));
    scope->setAppLocale(Locale::withScript("zh", "Hant"));
    EXPECT_EQ(learnerLanguageTag(&child), QStringLiteral("zh_Hant"));
}

TEST(LearnerLanguageTagTest, PlaceOutsideEveryScopeIsAStateError)
{
    QObject lonely;
    EXPECT_THROW(learnerLanguageTag(&lonely), StateError);
}

} // namespace
} // namespace kelmora::test
