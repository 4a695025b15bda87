/*
 * Pins down the text formats exchanged with the completion service and the rule for generating
 * ids. Parsing cases feed raw header and body text and expect an empty result for what cannot be
 * read, while the encoding case compares the body byte for byte, key order included. The id case
 * drives a virtual clock to hold or reverse time.
 */
#include "app/conversation/client/completion_wire_protocol.h"
#include "app/conversation/client/epoch_microsecond_ids.h"
#include "tests/support/qt_printers.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(CompletionWireProtocol, RemainingSecondsAreDecimalIntegersOnly)
{
    struct HeaderCase {
        QByteArray header;
        std::optional<qint64> seconds;
    };
    // Surrounding spaces and a sign are accepted. Values beyond 64 bits are clamped, not rejected:
    // one past the maximum gives the maximum, and a huge negative gives minus the maximum, not the
    // type's minimum.
    const QList<HeaderCase> cases{
        {"0", 0},
        {"1860", 1860},
        {" 42 ", 42},
        {"-5", -5},
        {"+7", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::numeric_limits<qint64>::max()},
        {"-99999999999999999999", -std::numeric_limits<qint64>::max()},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"12.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const HeaderCase& headerCase : cases)
        EXPECT_EQ(parseRemainingSeconds(headerCase.header), headerCase.seconds) << headerCase.header.toStdString();
}

TEST(CompletionWireProtocol, BodyEscapesTextAndCountsContentInUtf16Units)
{
    const QList<LanguageModelMessage> messages{{QStringLiteral("user"), QStringLiteral("\"a\"\n😀/")}};
    EXPECT_EQ(encodeCompletionBody({QStringLiteral("m"), messages, QStringLiteral("llm-1")}),
              QByteArray(R"({"model":"m","messages":[{"role":"user","content":"\"a\"\n😀/"}],"temperature":0,)"
                         R"("response_format":{"type":"json_object"},"stream":false,"request_id":"llm-1"})"));
    // The two quotes, the letter, the newline and the slash count one each and the emoji two, as a
    // surrogate pair: 7.
    EXPECT_EQ(inputCharacters(messages), 7);
}

TEST(CompletionWireProtocol, DailyLimitScopeIsReadOnlyFromA429Refusal)
{
    EXPECT_EQ(dailyLimitScopeOf(429, QStringLiteral(R"({"error":"daily_limit_reached","scope":"service"})")),
              DailyLimitScope::service);
    // An unrecognised scope still counts as a limit and falls back to the device.
    EXPECT_EQ(dailyLimitScopeOf(429, QStringLiteral(R"({"error":"daily_limit_reached","scope":"SERVICE"})")),
              DailyLimitScope::device);
    // Another status, cut-off JSON and an error that is not a string each yield no scope.
    EXPECT_FALSE(dailyLimitScopeOf(403, QStringLiteral(R"({"error":"daily_limit_reached"})")));
    EXPECT_FALSE(dailyLimitScopeOf(429, QStringLiteral(R"({"error":"daily_limit_reached")")));
    EXPECT_FALSE(dailyLimitScopeOf(429, QStringLiteral(R"({"error":5})")));
}

TEST(EpochMicrosecondIds, IdsOnTheSameClockReadingStillIncrease)
{
    VirtualClock clock;
    const qint64 first = uniqueEpochMicroseconds(clock);
    // The clock has not moved, so the id must come from the previous one plus one.
    const qint64 second = uniqueEpochMicroseconds(clock);
    EXPECT_GE(first, clock.now().toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(second, first + 1);
    clock.setNow(clock.now().addSecs(-60));
    EXPECT_GT(uniqueEpochMicroseconds(clock), second) << "a clock stepping back does not repeat ids";
    EXPECT_TRUE(epochMicrosecondId(QStringLiteral("llm-"), clock).startsWith(QStringLiteral("llm-")));
}

} // namespace
} // namespace kelmora::test
