/*
 * Attaches environments to widgets and reads their values through static lookups that start at a
 * given widget and go up through its parents. Each value is resolved separately, so one
 * environment can override a single setting while the others still come from further up, and
 * defaults apply where none is set. Setters signal only when the stored value changes.
 */
#include "app/components/foundation/ui_environment.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using ui::ProductWindowMode;
using ui::UiEnvironment;

TEST(UiEnvironment, WithoutScopesReadsTheDefaults)
{
    QWidget widget;
    EXPECT_EQ(UiEnvironment::windowModeOf(&widget), ProductWindowMode::fill);
    EXPECT_EQ(UiEnvironment::surfaceWidthOf(&widget), 1440);
    EXPECT_FALSE(UiEnvironment::dailyUsageBlockedOf(&widget));
    EXPECT_EQ(UiEnvironment::learnerLanguageChoiceOf(&widget), nullptr);
}

TEST(UiEnvironment, EachValueComesFromTheNearestEnvironmentThatSetsIt)
{
    QWidget window;
    auto* screen = new QWidget(&window);
    auto* leaf = new QWidget(screen);
    auto* shell = new UiEnvironment(&window);
    shell->setWindowMode(ProductWindowMode::fixed);
    // Set explicitly to the same value as the default, so the screen's environment has a real
    // outer value to override.
    shell->setDailyUsageBlocked(false);
    auto* conversation = new UiEnvironment(screen);
    conversation->setDailyUsageBlocked(true);
    EXPECT_EQ(UiEnvironment::windowModeOf(leaf), ProductWindowMode::fixed);
    EXPECT_TRUE(UiEnvironment::dailyUsageBlockedOf(leaf));
    EXPECT_FALSE(UiEnvironment::dailyUsageBlockedOf(&window));
    // The conversation environment is nearer to the leaf but has not set a window mode, so the
    // lookup passes it by for this value. Plain of() ignores which values are set and returns the
    // nearest one.
    EXPECT_EQ(UiEnvironment::providerOf(leaf, ui::UiScope::windowMode), shell);
    EXPECT_EQ(UiEnvironment::providerOf(leaf, ui::UiScope::dailyUsageBlocked), conversation);
    EXPECT_EQ(UiEnvironment::of(leaf), conversation);
}

TEST(UiEnvironment, TellsOfAChangeOnlyWhenTheValueChanges)
{
    QWidget window;
    auto* environment = new UiEnvironment(&window);
    QSignalSpy mode(environment, &UiEnvironment::windowModeChanged);
    QSignalSpy blocked(environment, &UiEnvironment::dailyUsageBlockedChanged);
    QSignalSpy choice(environment, &UiEnvironment::learnerLanguageChoiceChanged);
    environment->setWindowMode(ProductWindowMode::fixed);
    environment->setWindowMode(ProductWindowMode::fixed);
    environment->setDailyUsageBlocked(true);
    environment->setDailyUsageBlocked(true);
    // Setting null is a change from unset, even though an unset choice also reads as null; the
    // first call signals and the second does not.
    environment->setLearnerLanguageChoice(nullptr);
    environment->setLearnerLanguageChoice(nullptr);
    environment->setSurfaceWidth(1200);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(blocked.count(), 1);
    EXPECT_EQ(choice.count(), 1);
    EXPECT_EQ(UiEnvironment::surfaceWidthOf(&window), 1200);
}

} // namespace
} // namespace kelmora::test
