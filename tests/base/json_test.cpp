/*
 * Pins down the JSON layer: the exact bytes encode writes, what decode accepts, and how text and
 * numbers cross between Qt and JSON. Most tests are tables of named cases run by one short body,
 * so a new rule usually needs just a new row. Values are refused with a FormatError that names the
 * path to the bad value, and unreadable text with a ParseError that may carry a byte offset.
 * Helpers that look up or convert a single value answer with null or an empty optional instead of
 * throwing.
 */
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelmora::json {
namespace {

// The length is passed on explicitly, so a NUL inside the text does not cut it short. The cases
// with NUL bytes further down depend on this.
QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

struct EncodeCase {
    const char* name;
    Json value;
    std::string_view expected;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> { };

TEST_P(EncodeTest, WritesTheCompactForm)
{
    EXPECT_EQ(encode(GetParam().value), bytes(GetParam().expected));
}

// The keys are added out of alphabetical order on purpose: an object type that sorts its keys
// would write alpha first and fail the comparison.
Json objectInOrder()
{
    Json object = Json::object();
    object["zeta"] = 1;
    object["alpha"] = Json::array({true, nullptr});
    object["mid"] = Json::object();
    return object;
}

// An integer and a whole double stay apart in the text: 5 gives "5" while 5.0 gives "5.0", so
// decoding can bring back the same kind. Characters outside ASCII and the slash are written as
// they are, while quotes, backslashes and control characters are escaped. The two 64-bit limits
// must come out digit for digit, which a detour through double would not allow.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTest,
    ::testing::Values(
        EncodeCase{"KeysInInsertionOrder", objectInOrder(), R"({"zeta":1,"alpha":[true,null],"mid":{}})"},
        EncodeCase{"NonAsciiAsItIs", Json("zażółć 日本 \xF0\x9F\x98\x80"), "\"zażółć 日本 \xF0\x9F\x98\x80\""},
        EncodeCase{"SlashUnescaped", Json("a/b</c>"), R"("a/b</c>")"},
        EncodeCase{"ControlCharactersEscaped", Json("q\"\\\n\t\x01"), R"("q\"\\\n\t\u0001")"},
        EncodeCase{"IntegerStaysInteger", Json(5), "5"}, EncodeCase{"WholeDoubleStaysDouble", Json(5.0), "5.0"},
        EncodeCase{"NegativeZero", Json(-0.0), "-0.0"}, EncodeCase{"ShortestRoundTrip", Json(0.1), "0.1"},
        EncodeCase{"LargeDouble", Json(1e300), "1e+300"},
        EncodeCase{"Int64Minimum", Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        EncodeCase{"Uint64Maximum", Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    Json value;
    const char* message;
};

class EncodeRefusalTest : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(EncodeRefusalTest, NamesThePathOfTheBadValue)
{
    try {
        encode(GetParam().value);
        // Reached when encode returns normally. An exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "encoded";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().message));
    }
}

// The path starts at $ for the root, adds .name for a member and [index] for an array element: the
// infinity is the second element of a, hence $.a[1]. A key that is not valid UTF-8 cannot be put
// into the message, so the path stops at the object that holds it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeRefusalTest,
    ::testing::Values(RefusedCase{"NanAtRoot", Json(std::nan("")), "$ is not a finite number"},
                      RefusedCase{"InfinityNested",
                                  Json({{"a", Json::array({1, -std::numeric_limits<double>::infinity()})}}),
                                  "$.a[1] is not a finite number"},
                      RefusedCase{"InvalidUtf8String", Json({{"s", "ok\xFF"}}), "$.s is not valid UTF-8"},
                      RefusedCase{"InvalidUtf8Key", Json({{"k\xC0\xAF", 1}}), "$ has a key that is not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeTest, KeepsKeyOrderAndNumberKinds)
{
    // The literal decides the kind: a fraction or an exponent makes a double even when the value
    // is whole. 9223372036854775808 is one more than the signed 64-bit maximum and still fits
    // unsigned. 18446744073709551616 is one more than the unsigned maximum, so it falls back to
    // double.
    const Json value = decode(R"({"z":5,"a":5.0,"m":5e0,"big":9223372036854775808,"huge":18446744073709551616})");
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m", "big", "huge"}));
    EXPECT_TRUE(value["z"].is_number_integer());
    EXPECT_TRUE(value["a"].is_number_float());
    EXPECT_TRUE(value["m"].is_number_float());
    EXPECT_TRUE(value["big"].is_number_unsigned());
    EXPECT_TRUE(value["huge"].is_number_float()); // beyond 64 bits
}

TEST(DecodeTest, DecodedCanonicalTextEncodesToTheSameBytes)
{
    // The text is already in the form encode writes, with no spaces, unescaped non-ASCII
    // characters and 1e+300 for the exponent. Input spelled differently, such as 1e300, would not
    // come back byte for byte.
    const QByteArray text = R"({"version":5,"s":"é/日\n","n":[-1,0.5,1e+300,null,false],"o":{"b":{},"a":[]}})";
    EXPECT_EQ(encode(decode(text)), text);
}

struct BadJsonCase {
    const char* name;
    std::string_view input;
    bool knowsOffset;
};

class DecodeRefusalTest : public ::testing::TestWithParam<BadJsonCase> { };

TEST_P(DecodeRefusalTest, IsAParseErrorWithTheParsersReason)
{
    try {
        decode(bytes(GetParam().input));
        FAIL() << "decoded";
    } catch (const ParseError& error) {
        // The message must hold the reason itself, without a bracketed tag in front.
        EXPECT_FALSE(error.message().startsWith(QLatin1Char('['))) << error.message().toStdString();
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_EQ(error.byteOffset().has_value(), GetParam().knowsOffset);
    }
}

// C0 AF is an overlong form of the slash, ED A0 80 encodes a surrogate, and E6 97 is a three-byte
// character without its last byte. 1e400 is well-formed JSON but larger than a double can hold, so
// this error has no offset. The two NUL cases give their length, 9 and 3, because a view made from
// the bare literal would end at the NUL and hide the bytes after it.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeRefusalTest,
                         ::testing::Values(BadJsonCase{"Empty", "", true},
                                           BadJsonCase{"TrailingComma", R"({"a":1,})", true},
                                           BadJsonCase{"TrailingText", R"({"a":1} x)", true},
                                           BadJsonCase{"InvalidByte", "\"a\xFF\"", true},
                                           BadJsonCase{"Overlong", "\"\xC0\xAF\"", true},
                                           BadJsonCase{"EncodedSurrogate", "\"\xED\xA0\x80\"", true},
                                           BadJsonCase{"TruncatedSequence", "\"\xE6\x97\"", true},
                                           BadJsonCase{"LoneHighSurrogateEscape", R"("\ud800")", true},
                                           BadJsonCase{"LoneLowSurrogateEscape", R"("\udc00x")", true},
                                           BadJsonCase{"NumberBeyondDouble", "1e400", false},
                                           BadJsonCase{"NulAfterTheValue", std::string_view("{\"a\":1}\0{", 9), true},
                                           BadJsonCase{"NulAlone", std::string_view("99\0", 3), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeTest, ReasonCarriesLineAndColumn)
{
    try {
        decode("{\n  \"a\": tru }");
        FAIL() << "decoded";
    } catch (const ParseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("line 2, column"))) << error.message().toStdString();
        EXPECT_EQ(error.text(), error.message());
    }
}

struct Utf8Case {
    const char* name;
    std::u16string_view text;
    std::string_view utf8;
};

class ToUtf8Test : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(ToUtf8Test, WritesValidUtf8)
{
    const auto& c = GetParam();
    const QStringView text(c.text.data(), qsizetype(c.text.size()));
    EXPECT_EQ(toUtf8(text), std::string(c.utf8));
    // encode refuses invalid UTF-8, so this makes sure that whatever toUtf8 returns can go into a
    // record, even when the source text held lone surrogates.
    EXPECT_NO_THROW(encode(Json(toUtf8(text))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToUtf8Test,
    ::testing::Values(Utf8Case{"Ascii", u"abc", "abc"},
                      Utf8Case{"TwoAndThreeBytes", u"\u00E9\u65E5", "\xC3\xA9\xE6\x97\xA5"},
                      Utf8Case{"Pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
                      Utf8Case{"ByteOrderMarkKept", u"\uFEFFx", "\xEF\xBB\xBFx"},
                      Utf8Case{"LoneHigh", std::u16string_view(u"a\xD800", 2), "a\xEF\xBF\xBD"},
                      Utf8Case{"LoneLow",
                               std::u16string_view(u"\xDC00"
                                                   "b",
                                                   2),
                               "\xEF\xBF\xBD"
                               "b"},
                      Utf8Case{"ReversedPair", std::u16string_view(u"\xDC00\xD800", 2), "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Utf8Case{"HighBeforeNonSurrogate", std::u16string_view(u"\xD83Dz", 2), "\xEF\xBF\xBDz"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToQStringTest, DecodesStrictlyAndKeepsAByteOrderMark)
{
    // A decoder that treats the mark as a signature would drop it and return a text one character
    // shorter.
    EXPECT_EQ(toQString("\xEF\xBB\xBFz\xC3\xA9"), QStringView(u"\uFEFFz\u00E9").toString());
    EXPECT_EQ(toQString(toUtf8(u"\U0001F600")), QStringView(u"\U0001F600").toString());
    // Unlike toUtf8, this direction throws instead of putting in replacements. The bytes stand for
    // an impossible byte, an overlong slash, an encoded surrogate, a cut-off sequence and
    // U+110000, which is one past the last Unicode code point.
    for (const std::string_view bad : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "ab\xE6\x97", "\xF4\x90\x80\x80"})
        EXPECT_THROW(toQString(bad), FormatError) << ::testing::PrintToString(std::string(bad));
}

struct Int64Case {
    const char* name;
    Json value;
    std::optional<qint64> expected;
};

class ToInt64Test : public ::testing::TestWithParam<Int64Case> { };

TEST_P(ToInt64Test, TakesOnlyIntegersInRange)
{
    EXPECT_EQ(toInt64(GetParam().value), GetParam().expected);
}

// The signed maximum 9223372036854775807 is accepted and the next number is not, so an unsigned
// value has to be compared with the limit before it is converted. 5.0 and 1e2 are whole but were
// decoded as doubles, and they are refused rather than rounded. Text and booleans are not
// converted either.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToInt64Test,
    ::testing::Values(Int64Case{"Signed", Json(-7), -7},
                      Int64Case{"UnsignedInRange", decode("9223372036854775807"), std::numeric_limits<qint64>::max()},
                      Int64Case{"UnsignedBeyond", decode("9223372036854775808"), std::nullopt},
                      Int64Case{"Minimum", decode("-9223372036854775808"), std::numeric_limits<qint64>::min()},
                      Int64Case{"WholeDouble", decode("5.0"), std::nullopt},
                      Int64Case{"Exponent", decode("1e2"), std::nullopt}, Int64Case{"Text", Json("5"), std::nullopt},
                      Int64Case{"Boolean", Json(true), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindMemberTest, FindsOnlyMembersOfObjects)
{
    const Json object = decode(R"({"a":null,"b":2})");
    // A member whose value is null is found, while a missing member gives a null pointer. Callers
    // have to check the pointer first and the value after that.
    ASSERT_NE(findMember(object, "a"), nullptr);
    EXPECT_TRUE(findMember(object, "a")->is_null());
    EXPECT_EQ(*findMember(object, "b"), Json(2));
    EXPECT_EQ(findMember(object, "c"), nullptr);
    // The array holds the text "a" as an element, which does not count as a member of that name.
    EXPECT_EQ(findMember(decode(R"(["a"])"), "a"), nullptr);
}

TEST(StringMemberTest, AnswersOnlyStringMembers)
{
    const Json object = decode(R"({"text":"żółw","number":5,"flag":true,"empty":""})");
    EXPECT_EQ(stringMember(object, "text"), QStringLiteral("żółw"));
    EXPECT_EQ(stringMember(object, "empty"), QString());
    // A member of another kind is not turned into text: it gives the same empty answer as a
    // missing one.
    EXPECT_EQ(stringMember(object, "number"), std::nullopt);
    EXPECT_EQ(stringMember(object, "flag"), std::nullopt);
    EXPECT_EQ(stringMember(object, "missing"), std::nullopt);
    EXPECT_EQ(stringMember(Json("text"), "text"), std::nullopt);
}

} // namespace
} // namespace kelmora::json
