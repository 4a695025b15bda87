/*
 * Exercises the binary form of channel values and of the calls and envelopes built from them. Good
 * values are encoded, decoded and compared, while damaged bytes come from cutting, overwriting or
 * hand-writing an encoding and must end in FormatError. sample() supplies the mixed value shared
 * by the round-trip, truncation, random-damage and envelope tests. Input that the encoder would
 * not produce is written with ChannelWriter or given as hex.
 */
#include "base/errors.h"
#include "engine/channel_codec.h"
#include "engine/channel_envelope.h"
#include "tests/support/qt_printers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelmora::engine {
namespace {

// Wraps a text in depth containers, lists on even levels and maps on odd ones, so both kinds count
// towards the limit. nested(2) gives {"inner": ["leaf"]}, and nested(0) is the bare text.
ChannelValue nested(int depth)
{
    ChannelValue value = "leaf";
    for (int level = 0; level < depth; ++level)
        value = level % 2 == 0 ? ChannelValue(ChannelList{value}) : ChannelValue{{"inner", value}};
    return value;
}

// The keys are deliberately out of alphabetical order, in the inner map too, so a codec that
// sorted them would be caught. 1 and 1.0 stand side by side to show that integers and doubles stay
// apart.
ChannelValue sample()
{
    return ChannelValue{
        {"zeta", 1},
        {"alpha", 1.0},
        {"text", u"zażółć \U0001F600"},
        {"list", ChannelList{nullptr, true, false, -1, ChannelList{}, ChannelMap{}}},
        {"map", ChannelValue{{"b", ChannelValue{{"y", 2}, {"x", 1}}}, {"a", "last"}}},
    };
}

struct RoundTripCase {
    const char* name;
    ChannelValue value;

    // GoogleTest finds this friend by argument-dependent lookup and shows the short name instead
    // of the whole value.
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class ChannelCodecRoundTripTest : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(ChannelCodecRoundTripTest, DecodesWhatItEncoded)
{
    const ChannelValue& value = GetParam().value;
    const ChannelValue decoded = decodeChannelValue(encodeChannelValue(value));
    // The Nan case can pass because ChannelValue treats NaN as equal to NaN, which plain doubles
    // do not.
    EXPECT_EQ(decoded, value);
    EXPECT_EQ(decoded.kind(), value.kind());
}

// IntFive and DoubleFive differ only in kind. The 300-character text has a length that does not
// fit in one byte, and DeepestCarried sits exactly on the nesting limit that the encoder test
// below exceeds by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelCodecRoundTripTest,
    ::testing::Values(RoundTripCase{"Null", {}}, RoundTripCase{"True", true}, RoundTripCase{"False", false},
                      RoundTripCase{"IntFive", 5}, RoundTripCase{"DoubleFive", 5.0},
                      RoundTripCase{"Int64Min", std::numeric_limits<qint64>::min()},
                      RoundTripCase{"Int64Max", std::numeric_limits<qint64>::max()},
                      RoundTripCase{"NegativeZero", -0.0}, RoundTripCase{"Nan", std::nan("")},
                      RoundTripCase{"Infinity", std::numeric_limits<double>::infinity()},
                      RoundTripCase{"Subnormal", std::numeric_limits<double>::denorm_min()},
                      RoundTripCase{"EmptyText", ""}, RoundTripCase{"LoneSurrogate", QString(QChar(0xd800))},
                      RoundTripCase{"NulInText", QString(QChar(0)) + QStringLiteral("after")},
                      RoundTripCase{"LongText", QString(300, u'x')}, RoundTripCase{"Sample", sample()},
                      RoundTripCase{"DeepestCarried", nested(maximumNesting)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelCodecTest, MapKeysKeepTheirOrderAcrossTheCodec)
{
    const ChannelValue decoded = decodeChannelValue(encodeChannelValue(sample()));
    EXPECT_EQ(decoded.toMap().keys(), (QStringList{"zeta", "alpha", "text", "list", "map"}));
    EXPECT_EQ(decoded.value(QStringLiteral("map")).value(QStringLiteral("b")).toMap().keys(), (QStringList{"y", "x"}));
    EXPECT_TRUE(decoded.value(QStringLiteral("zeta")).isInt());
    EXPECT_TRUE(decoded.value(QStringLiteral("alpha")).isDouble());
}

TEST(ChannelCodecTest, TooDeepAValueIsAnArgumentErrorWhenEncoded)
{
    try {
        // One level past the limit is refused while encoding, as a caller's mistake, so it is an
        // ArgumentError and not the FormatError used for bad bytes.
        encodeChannelValue(nested(maximumNesting + 1));
        FAIL() << "encoded";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.argumentName(), QStringLiteral("value"));
    }
}

TEST(ChannelCodecTest, EveryTruncationIsAFormatError)
{
    const QByteArray bytes = encodeChannelValue(sample());
    // Runs from the empty array up to one byte short of the full encoding, so no proper prefix may
    // pass as a complete value.
    for (qsizetype length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(decodeChannelValue(bytes.left(length)), FormatError) << "length " << length;
}

// A map with a repeated key, built by hand: {"a": 1, "a": 2}.
QByteArray repeatedKey()
{
    // Written by hand because ChannelMap merges a repeated key, so encoding a map could not give
    // these bytes. 7 marks a map and 2 is its entry count. Each entry is a bare string key
    // followed by a full value with its own kind.
    ChannelWriter writer;
    writer.writeByte(7);
    writer.writeByte(2);
    for (qint64 item : {1, 2}) {
        writer.writeString(QStringLiteral("a"));
        writer.writeValue(item);
    }
    return writer.take();
}

struct DamageCase {
    const char* name;
    QByteArray bytes;

    friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
};

class ChannelCodecDamageTest : public ::testing::TestWithParam<DamageCase> { };

TEST_P(ChannelCodecDamageTest, IsAFormatError)
{
    // Another exception type, such as a failed allocation for a huge declared size, would also
    // fail this check.
    EXPECT_THROW(decodeChannelValue(GetParam().bytes), FormatError);
}

// LeftOverBytes shows that a valid value must use up the whole input. In the hex cases 06 starts a
// list and 05 a text. OddTextBytes declares a size of one and supplies a single byte, which cannot
// hold a 16-bit text unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelCodecDamageTest,
    ::testing::Values(DamageCase{"UnknownKind", QByteArray("\x09", 1)},
                      DamageCase{"LeftOverBytes", encodeChannelValue(5) + QByteArray(1, '\0')},
                      DamageCase{"RepeatedKey", repeatedKey()},
                      DamageCase{"HugeListCount", QByteArray::fromHex("06ffffffffffffffff7f")},
                      DamageCase{"HugeTextLength", QByteArray::fromHex("05ffffffffffffffff7f")},
                      DamageCase{"SizeLongerThanSixtyFourBits", QByteArray::fromHex("06ffffffffffffffffffff01")},
                      DamageCase{"OddTextBytes", QByteArray::fromHex("050161")},
                      DamageCase{"NestedTooDeep",
                                 QByteArray(maximumNesting + 1, '\x06') + QByteArray::fromHex("0100")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelCodecTest, RandomBytesNeverCrash)
{
    // The fixed seed makes each run produce the same damage, so a failure can be repeated.
    QRandomGenerator random(20240601);
    const QByteArray valid = encodeChannelValue(sample());
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = valid;
        // Positions may coincide and a new byte may equal the old one, so some rounds can still
        // decode. Both a result and a FormatError are therefore accepted, while any other
        // exception escapes and fails the test.
        for (int flip = 0; flip < 3; ++flip)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        try {
            decodeChannelValue(bytes);
        } catch (const FormatError&) {
        }
    }
}

TEST(ChannelEnvelopeTest, CallsAndAnswersRoundTrip)
{
    const MethodCall call{QStringLiteral("start"), ChannelValue{{"dialect", "us"}}};
    EXPECT_EQ(decodeMethodCall(encodeMethodCall(call)), call);

    const ChannelEnvelope success = decodeEnvelope(encodeSuccessEnvelope(sample()));
    EXPECT_EQ(success.kind, ChannelEnvelope::Kind::success);
    EXPECT_EQ(success.value, sample());

    // One error carries just a code and the other also a message and details, so absent parts must
    // survive the trip as well.
    for (const ChannelError& error : {ChannelError(QStringLiteral("audio_input_busy")),
                                      ChannelError(QStringLiteral("speech_native_error.x.1"),
                                                   QStringLiteral("Komunikat"), ChannelValue{{"attempt", 2}})}) {
        const ChannelEnvelope answered = decodeEnvelope(encodeErrorEnvelope(error));
        EXPECT_EQ(answered.kind, ChannelEnvelope::Kind::error);
        // Stops the test here if the error is absent, because the next line dereferences it.
        ASSERT_TRUE(answered.error);
        EXPECT_EQ(*answered.error, error);
    }

    EXPECT_EQ(decodeEnvelope(encodeEndOfStreamEnvelope()).kind, ChannelEnvelope::Kind::endOfStream);
}

TEST(ChannelEnvelopeTest, DamagedEnvelopesAreFormatErrors)
{
    EXPECT_THROW(decodeEnvelope(QByteArray()), FormatError);
    EXPECT_THROW(decodeEnvelope(QByteArray("\x03", 1)), FormatError);
    EXPECT_THROW(decodeEnvelope(encodeEndOfStreamEnvelope() + QByteArray(1, '\0')), FormatError);
    // An error whose message is a number.
    ChannelWriter writer;
    // 1 marks an error envelope. The code follows as a bare string, then the message and the
    // details as full values. The number 5 is itself well encoded, so it is the kind of the
    // message that must be rejected.
    writer.writeByte(1);
    writer.writeString(QStringLiteral("code"));
    writer.writeValue(5);
    writer.writeValue({});
    EXPECT_THROW(decodeEnvelope(writer.take()), FormatError);
    EXPECT_THROW(decodeMethodCall(encodeMethodCall({QStringLiteral("m"), {}}).chopped(1)), FormatError);
}

} // namespace
} // namespace kelmora::engine
