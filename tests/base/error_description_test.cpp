/*
 * Checks how an exception is turned into strings for display: its type name without namespaces,
 * its message and the stack text handed over with it.
 */
#include "base/error_description.h"
#include "base/errors.h"
#include "engine/channel_errors.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelmora::test {
namespace {

// The pointer is made from the static type E, so an error must be passed as its own type; through
// a base it would be sliced and named after the base.
template<typename E>
ErrorDescription describe(E error)
{
    return ErrorDescription::of(std::make_exception_ptr(std::move(error)), QStringLiteral("where"));
}

TEST(ErrorDescriptionTest, NamesTheThrownTypeWithoutNamespaces)
{
    EXPECT_EQ(describe(StateError(QStringLiteral("Navigator is disposed."))).errorType, QStringLiteral("StateError"));
    EXPECT_EQ(describe(engine::ChannelError(QStringLiteral("x"))).errorType, QStringLiteral("ChannelError"));
    EXPECT_EQ(describe(std::runtime_error("boom")).errorType, QStringLiteral("runtime_error"));
    EXPECT_EQ(describe(42).errorType, QStringLiteral("int"));
}

TEST(ErrorDescriptionTest, KeepsTheTextAndTheStack)
{
    const auto description = describe(FormatError(QStringLiteral("$.conversations must be a list")));
    EXPECT_EQ(description.error, QStringLiteral("$.conversations must be a list"));
    EXPECT_EQ(description.stackTrace, QStringLiteral("where"));
    EXPECT_EQ(describe(42).error, QStringLiteral("Unknown error"));
    // A null pointer holds no exception to throw again, so it needs an answer of its own.
    EXPECT_EQ(ErrorDescription::of(nullptr).errorType, QStringLiteral("Unknown"));
}

} // namespace
} // namespace kelmora::test
