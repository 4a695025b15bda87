/*
 * Checks that a token taken from a GenerationGuard is current until the guard advances again or is
 * destroyed. The tests take tokens at a chosen moment, change the guard afterwards and ask the
 * same tokens once more, so a token has to notice changes made after it was handed out.
 */
#include "base/generation_guard.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelmora::test {
namespace {

TEST(GenerationGuardTest, AStepStaysCurrentOnlyUntilTheNextRunBegins)
{
    struct Case {
        const char* name;
        int advancesBeforeToken;
        int advancesAfterToken;
        bool current;
    };
    // A guard that has not advanced at all already hands out current tokens. In the third row the
    // token belongs to the run begun by one advance, and the next advance makes it stale.
    const Case cases[] = {
        {"a step of the first run", 0, 0, true},
        {"a step of a later run", 3, 0, true},
        {"a step after a newer run began", 1, 1, false},
        {"a step after several newer runs", 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationGuard guard;
        for (int i = 0; i < c.advancesBeforeToken; ++i)
            guard.advance();
        const GenerationGuard::Token step = guard.token();
        for (int i = 0; i < c.advancesAfterToken; ++i)
            guard.advance();
        EXPECT_EQ(step.current(), c.current);
    }
}

TEST(GenerationGuardTest, StepsOfTheSameRunAreCurrentTogether)
{
    GenerationGuard guard;
    guard.advance();
    const GenerationGuard::Token first = guard.token();
    const GenerationGuard::Token second = guard.token();
    EXPECT_TRUE(first.current());
    EXPECT_TRUE(second.current());
    guard.advance();
    EXPECT_FALSE(first.current());
    EXPECT_FALSE(second.current());
}

TEST(GenerationGuardTest, AStepThatOutlivesItsGuardIsStale)
{
    // The optional lets the test destroy the guard while the token lives on, so current() must not
    // read the guard's own storage.
    std::optional<GenerationGuard> guard(std::in_place);
    const GenerationGuard::Token step = guard->token();
    ASSERT_TRUE(step.current());
    guard.reset();
    EXPECT_FALSE(step.current());
}

} // namespace
} // namespace kelmora::test
