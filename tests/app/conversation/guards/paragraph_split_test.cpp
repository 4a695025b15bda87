/*
 * Pins how a run-on text is divided using snippets that quote where sentences and paragraphs
 * begin. Sentence starts are applied first and may add full stops and capitals; paragraph starts
 * then put blank lines at sentence boundaries. Snippets stay raw JSON values from parseAnswer
 * onwards, so entries that are not text must be ignored when they are applied. Unmatched snippets
 * leave the text as it is.
 */
#include "app/conversation/guards/paragraph_split.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using Json = nlohmann::ordered_json;
using Snippets = std::vector<Json>;

TEST(ParagraphSplitTest, WorkedExample)
{
    const QString text = u"so yesterday I went to the market and I bought some apples then I met my friend Anna we "
                         "talked about our plans for the summer. She wants to go to Spain"_s;
    // The order of the two steps matters: "we talked" can only open a paragraph once the first
    // step has put a full stop after "Anna". "She" already follows one, so three sentence starts
    // add only two full stops, and matching ignores the case of "she".
    const ParagraphFormatted formatted
        = ParagraphSplit::format(text, {"then I met my friend", "we talked about", "she wants to go"},
                                 {"we talked about our plans", "She wants to go to Spain"});
    EXPECT_EQ(formatted.text,
              u"so yesterday I went to the market and I bought some apples. Then I met my friend "
              "Anna.\n\nWe talked about our plans for the summer.\n\nShe wants to go to Spain"_s);
    EXPECT_EQ(formatted.sentenceEndsInserted, 2);
    EXPECT_EQ(formatted.paragraphBreaks, 2);
}

// The count covers added full stops only. A text can change with a count of 0 when just a capital
// was needed, as after "done.”".
struct SentenceCase {
    const char* name;
    QString text;
    Snippets starts;
    QString expected;
    qsizetype inserted;
};

TEST(ParagraphSplitTest, SentenceStartsOnlyAddFullStopsAndCapitals)
{
    // A comma, semicolon, colon or dash before the start means the clause goes on, so neither a
    // full stop nor a capital is added. Otherwise the stop goes behind a closing quote but before
    // an opening one. Each search continues from the last hit: once "then we slept" is found at
    // the end, "then we drank" lies behind the search position and is skipped, leaving one
    // insertion. A first letter whose capital takes two units, like ß, keeps its form.
    const std::vector<SentenceCase> cases{
        {"after a comma", u"I came, then we left"_s, {"then we left"}, u"I came, then we left"_s, 0},
        {"after a semicolon", u"I came; then we left"_s, {"then we left"}, u"I came; then we left"_s, 0},
        {"after a colon and a quote", u"he said:” then we left"_s, {"then we left"}, u"he said:” then we left"_s, 0},
        {"after dashes",
         u"I came – then we left — then we ate - then we slept"_s,
         {"then we left", "then we ate", "then we slept"},
         u"I came – then we left — then we ate - then we slept"_s,
         0},
        {"full stop after a closing quote",
         u"she said “yes” then we left"_s,
         {"then we left"},
         u"she said “yes”. Then we left"_s,
         1},
        {"an end mark is kept", u"it was done.” then we left"_s, {"then we left"}, u"it was done.” Then we left"_s, 0},
        {"a one-word start is ignored", u"I came then we left"_s, {"then"}, u"I came then we left"_s, 0},
        {"starts that are no text are ignored",
         u"I came then we left"_s,
         {1, nullptr, Json::object(), Json::array()},
         u"I came then we left"_s,
         0},
        {"a start with a word of punctuation only",
         u"I came — then we left"_s,
         {"— then we"},
         u"I came — then we left"_s,
         0},
        {"punctuation around words is not compared",
         u"I came “Then,” we said"_s,
         {"then we said"},
         u"I came. “Then,” we said"_s,
         1},
        {"the first word is never a start",
         u"then I met him and then I left"_s,
         {"then I met"},
         u"then I met him and then I left"_s,
         0},
        {"starts are searched in order",
         u"we ate then we drank then we slept"_s,
         {"then we slept", "then we drank"},
         u"we ate then we drank. Then we slept"_s,
         1},
        {"a snippet cut short at the end", u"we ate and then"_s, {"and then we"}, u"we ate and then"_s, 0},
        {"words that keep their case",
         u"I bought it iPhone works"_s,
         {"iPhone works"},
         u"I bought it. iPhone works"_s,
         1},
        {"a letter without a one-unit capital",
         u"I saw it ßtraße is here"_s,
         {"ßtraße is"},
         u"I saw it. ßtraße is here"_s,
         1},
        {"behind an opening bracket", u"I saw it (maybe) twice"_s, {"(maybe) twice"}, u"I saw it. (Maybe) twice"_s, 1},
        {"curly apostrophes read as straight ones",
         u"so it’s fine don’t worry"_s,
         {"don't worry"},
         u"so it’s fine. Don’t worry"_s,
         1},
    };
    for (const SentenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SentenceStartsApplied applied = ParagraphSplit::applySentenceStarts(c.text, c.starts);
        EXPECT_EQ(applied.text, c.expected);
        EXPECT_EQ(applied.sentenceEndsInserted, c.inserted);
    }
}

TEST(ParagraphSplitTest, ParagraphsBreakOnlyAtSentenceBoundaries)
{
    const QString talk = u"I like it a lot. We talked about it. We talked."_s;
    // Unlike sentence starts, these compare punctuation: "We talked about" does not match "We
    // talked, about". The full stop also decides between "We talked.", which breaks before the
    // last sentence, and "We talked", which changes nothing. Case is ignored, so "done." finds
    // "Done.", but "then Bob came" gets no break even after a full stop. A break replaces all the
    // white space at its place, as with the spaces and tab before "Done.".
    const std::vector<std::tuple<QString, Snippets, QString>> cases{
        {talk, {"We talked about"}, u"I like it a lot.\n\nWe talked about it. We talked."_s},
        {talk, {"We talked."}, u"I like it a lot. We talked about it.\n\nWe talked."_s},
        {talk, {"We talked"}, talk},
        {u"I like it. We talked, about it."_s, {"We talked about"}, u"I like it. We talked, about it."_s},
        {u"It was fine. \u00C9lodie came. then Bob came."_s,
         {"Élodie came", "then Bob came"},
         u"It was fine. \u00C9lodie came. then Bob came."_s},
        {u"She said “Go.” “Now we run,” he said."_s, {"“Now we run,”"}, u"She said “Go.”\n\n“Now we run,” he said."_s},
        {u"Ready? 3 2 1 go!  \t Done."_s, {"3 2 1", "done."}, u"Ready?\n\n3 2 1 go!\n\nDone."_s},
        {u"One. Two."_s, {"   ", 5}, u"One. Two."_s},
    };
    for (const auto& [text, starts, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParagraphSplit::apply(text, starts), expected);
    }
}

TEST(ParagraphSplitTest, FormatLeavesAnUnmatchedTextAlone)
{
    const QString text = u"Nothing here matches. At all."_s;
    const ParagraphFormatted formatted = ParagraphSplit::format(text, {"no such start"}, {"no such paragraph"});
    EXPECT_EQ(formatted.text, text);
    EXPECT_EQ(formatted.sentenceEndsInserted, 0);
    EXPECT_EQ(formatted.paragraphBreaks, 0);
    // The count is of breaks in the resulting text, including those already there, and a run of
    // three line feeds is one break. This gives 2 although nothing was inserted.
    EXPECT_EQ(ParagraphSplit::format(u"A.\n\n\nB.\n\nC."_s, {}, {}).paragraphBreaks, 2);
}

TEST(ParagraphSplitTest, CountsWords)
{
    EXPECT_EQ(ParagraphSplit::wordCount(QString()), 0);
    EXPECT_EQ(ParagraphSplit::wordCount(u" \t\u3000 "_s), 0);
    // The no-break space, U+2028 and U+FEFF separate words, while U+0085 and U+200B in the next
    // check do not. Punctuation stays with its word, so this makes a, b, c, "d," and "e.".
    EXPECT_EQ(ParagraphSplit::wordCount(u"a\u00A0b\u2028c\uFEFFd, e."_s), 5);
    EXPECT_EQ(ParagraphSplit::wordCount(u"a\u0085b\u200Bc"_s), 1);
    EXPECT_EQ(ParagraphSplit::wordCount(u"word "_s.repeated(39)), 39);
    // Holds the minimum to 40 words at most, so a text of 40 always reaches it.
    EXPECT_GE(ParagraphSplit::wordCount(u"word "_s.repeated(40)), ParagraphSplit::minimumWordCount);
}

// Only paragraphStarts is required, and it must be an array. sentenceStarts may be absent or null,
// but no other type. The array elements are not checked here: 3 and null come through unchanged.
TEST(ParagraphSplitTest, ParsesOnlyTheAnswerShape)
{
    const auto empty = ParagraphSplit::parseAnswer(u"{\"paragraphStarts\": []}"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->sentenceStarts.empty());
    EXPECT_TRUE(empty->paragraphStarts.empty());

    const auto full = ParagraphSplit::parseAnswer(
        u" {\"sentenceStarts\": [\"Then I\", 3], \"paragraphStarts\": [\"We talked\", null]} "_s);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->sentenceStarts, (Snippets{"Then I", 3}));
    EXPECT_EQ(full->paragraphStarts, (Snippets{"We talked", nullptr}));
    EXPECT_TRUE(ParagraphSplit::parseAnswer(u"{\"sentenceStarts\": null, \"paragraphStarts\": [\"a\"]}"_s));

    // The last entry nests 1,048,576 open brackets. It has to come back as a plain failure,
    // without the depth of nesting exhausting the stack.
    for (const QString& bad :
         {u"{\"sentenceStarts\": \"x\", \"paragraphStarts\": []}"_s, u"[]"_s, u"{\"sentenceStarts\": []}"_s,
          u"{\"paragraphStarts\": {}}"_s, u"{\"paragraphStarts\": []} trailing"_s, u"not json"_s, QString(),
          u"["_s.repeated(1 << 20)}) {
        // Cut to 60 characters so that the bracket case does not flood the test log.
        SCOPED_TRACE(bad.left(60).toStdString());
        EXPECT_FALSE(ParagraphSplit::parseAnswer(bad));
    }
}

TEST(ParagraphSplitTest, ToleratesAnyText)
{
    // The unpaired surrogate counts as part of the word before it: it is kept, and the full stop
    // goes behind it.
    const QString lone = u"so I came"_s + QChar(0xDC00) + u" then we left. Then we ate"_s;
    const ParagraphFormatted formatted = ParagraphSplit::format(lone, {"then we left"}, {"Then we ate"});
    EXPECT_EQ(formatted.text, u"so I came"_s + QChar(0xDC00) + u". Then we left.\n\nThen we ate"_s);
    const QString huge = u"so we went home then we ate "_s.repeated(40000);
    // Two equal sentence starts end two different sentences, since the second search goes on
    // behind the first hit. The single paragraph start then breaks before both new sentences,
    // while the many lower-case "then we ate" further on stay untouched.
    const ParagraphFormatted big = ParagraphSplit::format(huge, {"then we ate", "then we ate"}, {"Then we ate"});
    EXPECT_EQ(big.sentenceEndsInserted, 2);
    EXPECT_EQ(big.paragraphBreaks, 2);
    // Seven words repeated 40,000 times.
    EXPECT_EQ(ParagraphSplit::wordCount(huge), 280000);
    const QString mixed = u"Я был там. 東京 is big. Then я left"_s;
    EXPECT_EQ(ParagraphSplit::format(mixed, {"then я left"}, {"Then я left"}).text,
              u"Я был там. 東京 is big.\n\nThen я left"_s);
}

} // namespace
} // namespace kelmora::test
