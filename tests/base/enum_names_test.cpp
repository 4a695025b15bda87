#include "base/enum_names.h"

#include <gtest/gtest.h>

namespace kelmora {
namespace {

enum class Ordered { first, second, delete_ };
enum class Swapped { first, second };
enum class Longer { first, second, third };
enum class Shorter { first };

} // namespace

template<>
struct EnumNames<Ordered> {
    static constexpr std::string_view type = "Ordered";
    static constexpr std::array<std::string_view, 3> members{"first", "second", "delete"};
};
template<>
struct EnumNames<Swapped> {
    // Never read, here and in the two below: these tables are only checked against their enumeration.
    [[maybe_unused]] static constexpr std::string_view type = "Swapped";
    static constexpr std::array<std::string_view, 2> members{"second", "first"};
};
template<>
struct EnumNames<Longer> {
    [[maybe_unused]] static constexpr std::string_view type = "Longer";
    static constexpr std::array<std::string_view, 2> members{"first", "second"};
};
template<>
struct EnumNames<Shorter> {
    [[maybe_unused]] static constexpr std::string_view type = "Shorter";
    static constexpr std::array<std::string_view, 2> members{"first", "second"};
};

namespace {

// The check that every use of a table asserts at compile time; a table that fails it does not build.
static_assert(enum_names_detail::tableMatches<Ordered>());
static_assert(!enum_names_detail::tableMatches<Swapped>());
static_assert(!enum_names_detail::tableMatches<Longer>());
static_assert(!enum_names_detail::tableMatches<Shorter>());

TEST(EnumNamesTest, NamesTextFormsAndLookUpsFollowTheTable)
{
    EXPECT_EQ(memberName(Ordered::delete_), QStringLiteral("delete"));
    EXPECT_EQ(textForm(Ordered::second), QStringLiteral("Ordered.second"));
    EXPECT_EQ(memberNamed<Ordered>(QStringLiteral("delete")), Ordered::delete_);
    EXPECT_EQ(memberNamed<Ordered>(QStringLiteral("delete_")), std::nullopt);
    EXPECT_EQ(memberNamed<Ordered>(QStringLiteral("First")), std::nullopt);
    EXPECT_EQ(enumMembers<Ordered>().size(), 3u);
}

} // namespace
} // namespace kelmora
