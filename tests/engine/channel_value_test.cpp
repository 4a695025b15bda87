/*
 * Pins down how ChannelValue and ChannelMap behave as plain data: which kind a C++ literal gets,
 * when two values are equal, what the accessors accept and how values print. Kinds are strict, so
 * an integer and a double of the same size differ, and an accessor for the wrong kind throws
 * FormatError. Maps keep insertion order, and that order counts in equality, key lists and debug
 * text.
 */
#include "base/errors.h"
#include "engine/channel_value.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelmora::engine {
namespace {

struct EqualityCase {
    const char* name;
    ChannelValue left;
    ChannelValue right;
    bool equal;

    friend void PrintTo(const EqualityCase& c, std::ostream* out) { *out << c.name; }
};

class ChannelValueEqualityTest : public ::testing::TestWithParam<EqualityCase> { };

TEST_P(ChannelValueEqualityTest, ComparesKindAndContent)
{
    const auto& c = GetParam();
    // The operands are printed by hand because a failed comparison of two bools would show just
    // true and false.
    EXPECT_EQ(c.left == c.right, c.equal)
        << c.left.toDebugString().toStdString() << " vs " << c.right.toDebugString().toStdString();
    // Repeats the comparison with the sides swapped, so equality has to be symmetric.
    EXPECT_EQ(c.right == c.left, c.equal);
}

// TextsByUnits compares a precomposed é with e plus a combining accent: they look alike but hold
// different code units, and no normalization is applied. In MissingKeyIsNotNullKey, looking up "b"
// gives null on both sides, so equality has to take the keys into account and not just looked-up
// values.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelValueEqualityTest,
    ::testing::Values(
        EqualityCase{"NullEqualsNull", {}, nullptr, true}, EqualityCase{"IntIsNotDouble", 5, 5.0, false},
        EqualityCase{"ZeroIsNotFalse", 0, false, false}, EqualityCase{"NullIsNotEmptyText", {}, "", false},
        EqualityCase{"EmptyListIsNotEmptyMap", ChannelList{}, ChannelMap{}, false},
        EqualityCase{"SameInts", qint64(1) << 40, qint64(1) << 40, true},
        EqualityCase{"NanEqualsNan", std::nan(""), std::nan(""), true},
        EqualityCase{"TextsByUnits", u"\u00e9", u"e\u0301", false},
        EqualityCase{"ListsInOrder", ChannelList{1, "a"}, ChannelList{1, "a"}, true},
        EqualityCase{"ListOrderCounts", ChannelList{1, 2}, ChannelList{2, 1}, false},
        EqualityCase{"NestedIntVsDouble", ChannelValue{{"a", ChannelList{1}}}, ChannelValue{{"a", ChannelList{1.0}}},
                     false},
        EqualityCase{"MapsInOrder", ChannelValue{{"a", 1}, {"b", 2}}, ChannelValue{{"a", 1}, {"b", 2}}, true},
        EqualityCase{"MapKeyOrderCounts", ChannelValue{{"a", 1}, {"b", 2}}, ChannelValue{{"b", 2}, {"a", 1}}, false},
        EqualityCase{"MissingKeyIsNotNullKey", ChannelValue{{"a", 1}}, ChannelValue{{"a", 1}, {"b", nullptr}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelValueTest, LiteralsKeepTheirKinds)
{
    EXPECT_TRUE(ChannelValue().isNull());
    EXPECT_TRUE(ChannelValue(true).isBool());
    EXPECT_TRUE(ChannelValue(7).isInt());
    EXPECT_TRUE(ChannelValue(7u).isInt());
    EXPECT_TRUE(ChannelValue(qint64(7)).isInt());
    EXPECT_TRUE(ChannelValue(7.0).isDouble());
    EXPECT_TRUE(ChannelValue(7.5f).isDouble());
    // A pointer converts to bool by a built-in conversion that C++ prefers to one through a class,
    // so a text literal could easily end up as true.
    EXPECT_TRUE(ChannelValue("text").isString());
    EXPECT_TRUE(ChannelValue(u"text").isString());
    EXPECT_TRUE(ChannelValue(ChannelList{1, 2}).isList());
    EXPECT_TRUE((ChannelValue{{"key", "value"}}).isMap());
    // The narrow literal has to be read as UTF-8. Its six letters take ten bytes, so reading it as
    // Latin-1 would give ten characters.
    EXPECT_EQ(ChannelValue("zażółć").toString(), QStringLiteral("zażółć"));
    EXPECT_EQ(ChannelValue(std::numeric_limits<qint64>::min()).toInt(), std::numeric_limits<qint64>::min());
}

TEST(ChannelValueTest, UnsignedAboveTheSignedRangeIsAnArgumentError)
{
    // The largest value that still fits, 9223372036854775807, is accepted. The conversion to
    // unsigned comes before the + 1 below, since adding to the signed maximum would overflow.
    EXPECT_EQ(ChannelValue(quint64(std::numeric_limits<qint64>::max())).toInt(), std::numeric_limits<qint64>::max());
    try {
        ChannelValue value(quint64(std::numeric_limits<qint64>::max()) + 1);
        FAIL() << "accepted " << value.toDebugString().toStdString();
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.argumentName(), QStringLiteral("value"));
        // The error keeps the unsigned number as text. Taken from a signed 64-bit conversion, it
        // would read as negative.
        EXPECT_EQ(error.invalidValue(), QStringLiteral("9223372036854775808"));
    }
}

TEST(ChannelValueTest, AccessorsRequireTheirKind)
{
    const ChannelValue five = 5;
    const ChannelValue half = 0.5;
    EXPECT_EQ(five.toInt(), 5);
    EXPECT_EQ(five.toNumber(), 5.0);
    EXPECT_EQ(half.toNumber(), 0.5);
    EXPECT_THROW(five.toDouble(), FormatError);
    EXPECT_THROW(half.toInt(), FormatError);
    EXPECT_THROW(ChannelValue("5").toNumber(), FormatError);
    EXPECT_THROW(ChannelValue().toString(), FormatError);
    EXPECT_THROW(ChannelValue(1).toBool(), FormatError);
    EXPECT_THROW(ChannelValue(ChannelList{}).toMap(), FormatError);
    EXPECT_THROW(ChannelValue(ChannelMap{}).toList(), FormatError);
    // Looking up a key in something that is not a map throws, unlike looking up an absent key in a
    // map, which gives null.
    EXPECT_THROW(ChannelValue("map?").value(QStringLiteral("key")), FormatError);
    try {
        five.toString();
        FAIL();
    } catch (const FormatError& error) {
        // The message holds the value's debug text, its actual kind and the kind that was asked
        // for.
        EXPECT_EQ(error.text(), QStringLiteral("Channel value 5 (integer) is not of kind string"));
    }
}

TEST(ChannelMapTest, KeepsFirstInsertionOrderAndReplacesInPlace)
{
    ChannelMap map{{"zeta", 1}, {"alpha", 2}, {"mid", 3}};
    // Replacing a value leaves its key in second place, while a new key goes to the end.
    map.insert(QStringLiteral("alpha"), "replaced");
    map.insert(QStringLiteral("new"), nullptr);
    EXPECT_EQ(map.keys(), (QStringList{"zeta", "alpha", "mid", "new"}));
    EXPECT_EQ(map.value(QStringLiteral("alpha")), ChannelValue("replaced"));
    // value() gives null both for a key that holds null and for an absent one, so contains() is
    // what tells them apart.
    EXPECT_TRUE(map.contains(QStringLiteral("new")));
    EXPECT_TRUE(map.value(QStringLiteral("absent")).isNull());
    EXPECT_FALSE(map.contains(QStringLiteral("absent")));

    const ChannelValue value = map;
    EXPECT_EQ(value.value(QStringLiteral("mid")), ChannelValue(3));
    EXPECT_TRUE(value.contains(QStringLiteral("zeta")));
    EXPECT_EQ(value.toMap().size(), 4);
}

TEST(ChannelMapTest, RepeatedKeyInALiteralKeepsTheFirstPlaceAndTheLastValue)
{
    // The third entry overwrites the first: "a" stays in front of "b" but now holds 3.
    const ChannelMap map{{"a", 1}, {"b", 2}, {"a", 3}};
    EXPECT_EQ(map.keys(), (QStringList{"a", "b"}));
    EXPECT_EQ(map.value(QStringLiteral("a")), ChannelValue(3));
}

TEST(ChannelValueTest, CopiesAreIndependent)
{
    ChannelMap original{{"list", ChannelList{1, 2}}};
    const ChannelValue value = original;
    // Changes the source map after the value was made from it. The list taken out below is changed
    // too, and neither edit may show in value, which must still hold [1, 2].
    original.insert(QStringLiteral("list"), "changed");

    ChannelList received = value.value(QStringLiteral("list")).toList();
    received.append(3);

    EXPECT_EQ(value, (ChannelValue{{"list", ChannelList{1, 2}}}));
}

struct DebugCase {
    ChannelValue value;
    const char16_t* text;

    // These cases have no name, so a failure shows the value's own debug text.
    friend void PrintTo(const DebugCase& c, std::ostream* out) { *out << c.value.toDebugString().toStdString(); }
};

class ChannelValueDebugTest : public ::testing::TestWithParam<DebugCase> { };

TEST_P(ChannelValueDebugTest, ReadableAndMarksDoubles)
{
    EXPECT_EQ(GetParam().value.toDebugString(), QString::fromUtf16(GetParam().text));
}

// 5.0 keeps its fraction so that it cannot be mistaken for the integer 5, while 1e+300 needs none.
// Quotes, line breaks and backslashes are escaped inside text, and the map prints "b" before "a",
// as inserted.
INSTANTIATE_TEST_SUITE_P(Cases, ChannelValueDebugTest,
                         ::testing::Values(DebugCase{{}, u"null"}, DebugCase{false, u"false"}, DebugCase{-12, u"-12"},
                                           DebugCase{5.0, u"5.0"}, DebugCase{0.1, u"0.1"}, DebugCase{1e300, u"1e+300"},
                                           DebugCase{-std::numeric_limits<double>::infinity(), u"-Infinity"},
                                           DebugCase{"say \"hi\"\n\\", u"\"say \\\"hi\\\"\\n\\\\\""},
                                           DebugCase{ChannelList{1, 2.5, ChannelList{}}, u"[1, 2.5, []]"},
                                           DebugCase{ChannelValue{{"b", true}, {"a", ChannelMap{}}},
                                                     u"{\"b\": true, \"a\": {}}"}));

} // namespace
} // namespace kelmora::engine
