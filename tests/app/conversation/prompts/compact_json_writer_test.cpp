/*
 * Checks that the hand-written compact JSON writer gives exactly the same text as json::encode.
 * The same set of difficult strings runs through the writer itself and then through the persona
 * form of a history turn, which has to match an object assembled key by key. The comparison is on
 * whole strings, so key order, spacing and escapes all count.
 */
#include "app/conversation/prompts/compact_json_writer.h"
#include "app/conversation/prompts/history_turn_messages.h"
#include "base/json.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using json::Json;

// Texts whose JSON form differs from the text: escapes, non-ASCII, pairs and lone halves.
QStringList awkwardTexts()
{
    // The lone surrogate halves are joined from QChar values, since a string literal cannot name
    // them. They matter because the expected side passes through UTF-8, which has no form for half
    // a pair.
    return {u""_s,
            u"plain"_s,
            u"quote \" backslash \\ slash / del \u007F"_s,
            u"\b\f\n\r\t"_s,
            QString(QChar(0)) + QChar(1) + QChar(0x1B) + QChar(0x1F),
            u"zażółć 日本語 \u2028 \U0001F600"_s,
            u"lone "_s + QChar(0xD83D) + u" high"_s,
            u"lone low "_s + QChar(0xDE00),
            QString(QChar(0xD83D)),
            u"</script>"_s};
}

TEST(CompactJsonWriterTest, WritesWhatJsonEncodeWrites)
{
    for (const QString& text : awkwardTexts()) {
        SCOPED_TRACE(text.toStdString());
        CompactJsonObjectWriter writer;
        writer.text(QLatin1String("a"), text)
            .optionalText(QLatin1String("b"), text)
            .optionalText(QLatin1String("c"), std::nullopt)
            .null(QLatin1String("d"))
            .boolean(QLatin1String("e"), true)
            .boolean(QLatin1String("f"), false)
            .textList(QLatin1String("g"), {text, u"x"_s})
            .textList(QLatin1String("h"), {});
        // Keys are added in the order of the writer's calls. An absent optional text must come out
        // as null, not vanish.
        Json expected = Json::object();
        expected["a"] = json::toUtf8(text);
        expected["b"] = json::toUtf8(text);
        expected["c"] = nullptr;
        expected["d"] = nullptr;
        expected["e"] = true;
        expected["f"] = false;
        expected["g"] = Json::array({json::toUtf8(text), "x"});
        expected["h"] = Json::array();
        EXPECT_EQ(writer.finish(), QString::fromUtf8(json::encode(expected)));
        EXPECT_EQ(jsonStringLiteral(text), QString::fromUtf8(json::encode(Json(json::toUtf8(text)))));
    }
    // Without any member the writer must still close to a valid object.
    EXPECT_EQ(CompactJsonObjectWriter().finish(), u"{}"_s);
}

TEST(CompactJsonWriterTest, HistoryObjectsMatchTheStoredNotesForm)
{
    for (const QString& text : awkwardTexts()) {
        // Drops only the empty string. The entry of control characters stays, because \b is not
        // white space for trimmed(). It ends in white space and is expected whole, so notes and
        // evidence must be written untrimmed.
        if (text.trimmed().isEmpty())
            continue;
        ConversationTurn turn;
        turn.userMessage = u"hello"_s;
        turn.tutorReply.reply = u"fine"_s;
        turn.tutorReply.topicNotes = TopicNotes{text, text, {text}, {}};
        turn.tutorReply.goalEvidence = text;
        const QString object = historyTurnMessages(turn, true)[1].content;
        const Json notes = turn.tutorReply.topicNotes->toJson();
        Json expected = Json::object();
        expected["learnerGoal"] = nullptr;
        expected["goalEvidence"] = json::toUtf8(text);
        expected["topicChanged"] = nullptr;
        // The notes go in at this point, after topicChanged and before errorScan, because the
        // position is part of the expected text.
        for (const auto& [key, value] : notes.items())
            expected[key] = value;
        expected["errorScan"] = nullptr;
        expected["correctionKind"] = nullptr;
        expected["correctionEnglishForm"] = nullptr;
        expected["correctionExplanation"] = nullptr;
        expected["reply"] = "fine";
        EXPECT_EQ(object, QString::fromUtf8(json::encode(expected))) << text.toStdString();
    }
}

} // namespace
} // namespace kelmora::test
