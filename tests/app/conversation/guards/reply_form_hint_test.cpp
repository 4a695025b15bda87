#include "app/conversation/guards/reply_form_hint.h"
#include "app/core/model/tutor_reply_paragraphs.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <set>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(TutorReplyParagraphsTest, SplitsAtBlankLines)
{
    const std::vector<std::pair<QString, QStringList>> cases{
        {u"First.\n \nSecond."_s, {u"First."_s, u"Second."_s}},
        {u"First.\r\n\r\nSecond."_s, {u"First."_s, u"Second."_s}},
        {u"One line\nand the next."_s, {u"One line\nand the next."_s}},
        {u"  \n\n  a  \n\n\n\n b \n"_s, {u"a"_s, u"b"_s}},
        {u"a\n\u00A0\t\u2028\nb"_s, {u"a"_s, u"b"_s}},
        {u"a\n\u0085\nb"_s, {u"a\n\u0085\nb"_s}}, // NEL is no ECMAScript white space
        {u"a\r\rb"_s, {u"a\r\rb"_s}},
        {u"\uFEFF\n\n"_s, {}},
        {QString(), {}},
    };
    for (const auto& [text, paragraphs] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(tutorReplyParagraphs(text), paragraphs);
    }
}

TEST(ReplySignatureTest, ReadsParagraphsQuestionAndSize)
{
    struct Case {
        QString reply;
        ReplySignature signature;
    };
    const std::vector<Case> cases{
        {u"Did you enjoy it?"_s, {1, true, ReplySize::short_}},
        {u"She asked “why?”"_s, {1, true, ReplySize::short_}},
        {u"(Was it fun?)"_s, {1, true, ReplySize::short_}},
        {u"Really?\"\u2019)  "_s, {1, true, ReplySize::short_}},
        {u"Why? Because."_s, {1, false, ReplySize::short_}},
        {u"What?]"_s, {1, false, ReplySize::short_}},
        {u"One.\n\nTwo.\n\nThree?"_s, {3, true, ReplySize::short_}},
        {QString(249, u'a'), {1, false, ReplySize::short_}},
        {QString(250, u'a'), {1, false, ReplySize::medium}},
        {QString(599, u'a'), {1, false, ReplySize::medium}},
        {QString(600, u'a'), {1, false, ReplySize::long_}},
        {u"\U0001F600"_s.repeated(250), {1, false, ReplySize::medium}}, // 500 units, 250 code points
        {u"  "_s + QString(249, u'a') + u"\n\n"_s, {1, false, ReplySize::short_}},
        {QString(), {0, false, ReplySize::short_}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.left(40).toStdString());
        EXPECT_EQ(replySignature(c.reply), c.signature);
    }
}

TEST(ReplySignatureTest, DescribesTheShape)
{
    EXPECT_EQ(describeReplySignature({1, true, ReplySize::short_}), u"short, 1 paragraph, ending with a question"_s);
    EXPECT_EQ(describeReplySignature({3, false, ReplySize::long_}), u"long, 3 paragraphs"_s);
    EXPECT_EQ(describeReplySignature({2, true, ReplySize::medium}),
              u"medium length, 2 paragraphs, ending with a question"_s);
    EXPECT_EQ(qHash(ReplySignature{2, true, ReplySize::medium}), qHash(ReplySignature{2, true, ReplySize::medium}));
}

// Exchange turns with these replies, a dialect-change marker after each `markerAfter`.
TurnList turnsWith(const QStringList& replies, qsizetype markerAfter = -1)
{
    TurnList turns;
    for (qsizetype i = 0; i < replies.size(); ++i) {
        ConversationTurn turn;
        turn.id = u"turn-%1"_s.arg(i + 1);
        turn.userMessage = u"Hello."_s;
        turn.tutorReply.reply = replies[i];
        turns.append(turn);
        if (markerAfter > 0 && (i + 1) % markerAfter == 0)
            turns.append(
                ConversationTurn::dialectChangeMarker(u"variant-%1"_s.arg(turns.size() + 1), u"Now British."_s));
    }
    return turns;
}

const QString shortQuestion = u"Did you like it?"_s;
const QString longStatement = QString(700, u'a') + u"."_s;
const QString mediumQuestion = QString(300, u'a') + u"?"_s;

TEST(MonotoneDescriptionTest, NeedsThreeRepliesOfOneShape)
{
    const std::vector<std::pair<QStringList, std::optional<QString>>> cases{
        {{shortQuestion, shortQuestion}, std::nullopt},
        {{shortQuestion, shortQuestion, shortQuestion}, u"short, 1 paragraph, ending with a question"_s},
        {{longStatement, shortQuestion, shortQuestion, shortQuestion}, u"short, 1 paragraph, ending with a question"_s},
        {{shortQuestion, QString(), shortQuestion}, std::nullopt},
        {{shortQuestion, mediumQuestion, shortQuestion + u"\n\n"_s + shortQuestion}, u"each ending with a question"_s},
        {{shortQuestion, mediumQuestion, QString(700, u'a') + u"?"_s}, u"each ending with a question"_s},
        {{shortQuestion, longStatement, shortQuestion}, std::nullopt},
        {{longStatement, longStatement, longStatement}, u"long, 1 paragraph"_s},
    };
    for (const auto& [replies, description] : cases)
        EXPECT_EQ(monotoneDescription(replies), description);
}

TEST(FormHintDescriptionTest, NeverOnTwoOfThreeExchangesNorOnASixth)
{
    // With every reply of one shape, exchanges 4, 7, 10 and 13 get the hint.
    // Dialect-change markers are no exchanges and change nothing.
    const std::set<qsizetype> hinted{4, 7, 10, 13};
    for (qsizetype replies = 0; replies <= 13; ++replies) {
        SCOPED_TRACE(replies + 1);
        for (const TurnList& turns :
             {turnsWith(QStringList(replies, shortQuestion)), turnsWith(QStringList(replies, shortQuestion), 2)}) {
            const auto hint = formHintDescription(turns);
            if (hinted.count(replies + 1))
                EXPECT_EQ(hint, u"short, 1 paragraph, ending with a question"_s);
            else
                EXPECT_EQ(hint, std::nullopt);
        }
    }
}

TEST(FormHintDescriptionTest, AnUnhintedExchangeDoesNotBlock)
{
    // Exchange 4 had no hint (mixed shapes), so exchange 5 may have one.
    EXPECT_EQ(formHintDescription(turnsWith({longStatement, shortQuestion, shortQuestion, shortQuestion})),
              u"short, 1 paragraph, ending with a question"_s);
    EXPECT_EQ(formHintDescription(turnsWith({shortQuestion, mediumQuestion, shortQuestion})),
              u"each ending with a question"_s);
}

TEST(ReplySignatureTest, ToleratesAnyText)
{
    const QString huge = (u"Line one \U0001F600 "_s + QChar(0xD800) + u"\r\n \r\n"_s).repeated(50000);
    EXPECT_EQ(tutorReplyParagraphs(huge).size(), 50000);
    EXPECT_EQ(replySignature(huge), (ReplySignature{50000, false, ReplySize::long_}));
    EXPECT_EQ(replySignature(QString(2, QChar(0xDC00)) + u"?"_s), (ReplySignature{1, true, ReplySize::short_}));
}

TEST(FormHintMessageTest, NamesTheShape)
{
    EXPECT_EQ(formHintMessage(u"long, 3 paragraphs"_s),
              u"Your last three replies all had the same shape (long, 3 paragraphs). In this reply break that "
              "pattern: make it clearly different in length and structure from them, and do not end it with a "
              "question. Do not tell a story from your own life in this reply. Keep the content natural and about "
              "what the learner just said."_s);
}

} // namespace
} // namespace kelmora::test
