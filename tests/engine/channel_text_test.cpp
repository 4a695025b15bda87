/*
 * Checks that nonBlankText looks up a key in a channel map and gives its trimmed text, or nothing
 * when there is no usable text.
 */
#include "engine/channel_text.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::engine {
namespace {

struct NonBlankTextCase {
    const char* name;
    ChannelValue value;
    std::optional<QString> text;

    friend void PrintTo(const NonBlankTextCase& c, std::ostream* out) { *out << c.name; }
};

class NonBlankTextTest : public ::testing::TestWithParam<NonBlankTextCase> { };

TEST_P(NonBlankTextTest, GivesTheTrimmedTextOrNothing)
{
    EXPECT_EQ(nonBlankText(GetParam().value, QStringLiteral("key")), GetParam().text);
}

// Blank text must give nullopt, not an empty string, and the number 5 is not turned into "5". The
// notMap case must also give nothing, although ChannelValue::value itself throws FormatError on a
// value that is not a map.
INSTANTIATE_TEST_SUITE_P(Values, NonBlankTextTest,
                         ::testing::Values(NonBlankTextCase{"trimmed", ChannelMap{{"key", "\t voice \n"}},
                                                            QStringLiteral("voice")},
                                           NonBlankTextCase{"blank", ChannelMap{{"key", " \t "}}, std::nullopt},
                                           NonBlankTextCase{"missing", ChannelMap{{"other", "voice"}}, std::nullopt},
                                           NonBlankTextCase{"notText", ChannelMap{{"key", 5}}, std::nullopt},
                                           NonBlankTextCase{"notMap", ChannelValue("voice"), std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelmora::engine
