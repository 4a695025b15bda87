#include "app/conversation/guards/sequence_matcher.h"
#include "app/conversation/guards/transcript_repair_filter.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using Reversions = QList<TranscriptRepairReversion>;
using Tag = SequenceOpcode::Tag;

struct FilterCase {
    const char* name;
    QString raw;
    QString repaired;
    QString text;
    Reversions reversions;
};

std::vector<FilterCase> filterCases()
{
    return {
        {"inflection",
         u"she like cats"_s,
         u"She likes cats."_s,
         u"She like cats."_s,
         {{u"R1"_s, u"like"_s, u"likes"_s}}},
        {"article", u"I want a apple"_s, u"I want an apple."_s, u"I want a apple."_s, {{u"R3"_s, u"a"_s, u"an"_s}}},
        {"inserted function words",
         u"I went store"_s,
         u"I went to the store."_s,
         u"I went store."_s,
         {{u"R2"_s, QString(), u"to the"_s}}},
        {"inflection and verb",
         u"the city is big"_s,
         u"The cities are big."_s,
         u"The city is big."_s,
         {{u"R1"_s, u"city"_s, u"cities"_s}, {u"R3"_s, u"is"_s, u"are"_s}}},
        {"z and s are a spelling variant", u"I realise it"_s, u"I realize it."_s, u"I realize it."_s, {}},
        {"stems of three letters are left alone",
         u"I goes to the park"_s,
         u"I go to the park."_s,
         u"I go to the park."_s,
         {}},
        {"similar function words stay", u"I could go"_s, u"I would go."_s, u"I would go."_s, {}},
        {"that for than stays", u"more that me"_s, u"More than me."_s, u"More than me."_s, {}},
        {"swapped function words",
         u"I could say that than"_s,
         u"I would say than that."_s,
         u"I would say that than."_s,
         {{u"R2"_s, QString(), u"than"_s}, {u"R2"_s, u"than"_s, QString()}}},
        {"dissimilar function words go back",
         u"it is in the box"_s,
         u"It is on the box."_s,
         u"It is in the box."_s,
         {{u"R3"_s, u"in"_s, u"on"_s}}},
        {"a replacement that is no function word stays", u"when we met"_s, u"Then we met."_s, u"Then we met."_s, {}},
        {"deleted function word",
         u"I went to store"_s,
         u"I went store."_s,
         u"I went to store."_s,
         {{u"R2"_s, u"to"_s, QString()}}},
        {"deleted at the end",
         u"what are you looking at"_s,
         u"What are you looking?"_s,
         u"What are you looking at?"_s,
         {{u"R2"_s, u"at"_s, QString()}}},
        {"deleted into a model without words", u"the"_s, u"\u2026"_s, u"the\u2026"_s, {{u"R2"_s, u"the"_s, QString()}}},
        {"inserted before punctuation",
         u"what are you looking"_s,
         u"What are you looking at?"_s,
         u"What are you looking?"_s,
         {{u"R2"_s, QString(), u"at"_s}}},
        {"inserted at the end",
         u"what are you looking"_s,
         u"What are you looking at"_s,
         u"What are you looking"_s,
         {{u"R2"_s, QString(), u"at"_s}}},
        {"inserted before a line break",
         u"I went\nhome"_s,
         u"I went to\n\nhome."_s,
         u"I went home."_s,
         {{u"R2"_s, QString(), u"to"_s}}},
        {"run of another length",
         u"I go in the school"_s,
         u"I go to school."_s,
         u"I go in the school."_s,
         {{u"R3b"_s, u"in the"_s, u"to"_s}}},
        {"contracted forms compare equal", u"I don\u2019t know"_s, u"I don't know."_s, u"I don't know."_s, {}},
        {"a put-back word keeps the raw apostrophe",
         u"I like rock\u2019n"_s,
         u"I like rock'ning."_s,
         u"I like rock\u2019n."_s,
         {{u"R1"_s, u"rock\u2019n"_s, u"rock'ning"_s}}},
        {"apostrophes alone are no word", u"I ' like '' it"_s, u"I like it."_s, u"I like it."_s, {}},
        {"no raw words: function words removed", u"..."_s, u"the a"_s, QString(), {{u"R2"_s, QString(), u"the a"_s}}},
        {"no raw words: other words stay", u"..."_s, u"Hello there."_s, u"Hello there."_s, {}},
        {"only recognition fixes", u"i sea the see"_s, u"I see the sea."_s, u"I see the sea."_s, {}},
    };
}

TEST(TranscriptRepairFilterTest, PutsBackTheLearnersGrammar)
{
    for (const FilterCase& c : filterCases()) {
        SCOPED_TRACE(c.name);
        const TranscriptRepairFilterResult result = TranscriptRepairFilter::apply(c.raw, c.repaired);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.reversions, c.reversions);
    }
}

TEST(TranscriptRepairFilterTest, ReversionJsonKeepsItsKeyOrder)
{
    const TranscriptRepairReversion reversion{u"R3b"_s, u"in the"_s, u"t\u00F6"_s};
    EXPECT_EQ(reversion.toJson().dump(), "{\"rule\":\"R3b\",\"original\":\"in the\",\"model\":\"t\u00F6\"}");
}

TEST(TranscriptRepairFilterTest, ToleratesAnyText)
{
    const QString lone = u"the cat"_s + QChar(0xD800) + u" sat on mat"_s;
    EXPECT_EQ(TranscriptRepairFilter::apply(lone, u"The cat sat on the mat."_s).text, u"The cat sat on mat."_s);
    EXPECT_EQ(TranscriptRepairFilter::apply(QString(), QString()).text, QString());
    EXPECT_EQ(TranscriptRepairFilter::apply(u" \t "_s, u"the"_s).text, QString());
    const QString mixed = u"Я люблю 日本 and the café"_s;
    EXPECT_EQ(TranscriptRepairFilter::apply(mixed, mixed).text, mixed);
    const QString huge = u"so the dog and the cat were in the garden "_s.repeated(25000); // a mebibyte
    const auto result = TranscriptRepairFilter::apply(huge, huge + u"too"_s);
    EXPECT_EQ(result.text, huge + u"too"_s);
    EXPECT_TRUE(result.reversions.isEmpty());
}

TEST(SequenceOpcodesTest, FollowsLongestBlocksFirst)
{
    struct Case {
        QStringList a;
        QStringList b;
        QList<SequenceOpcode> opcodes;
    };
    const std::vector<Case> cases{
        {{u"a"_s, u"b"_s, u"c"_s, u"d"_s},
         {u"a"_s, u"x"_s, u"c"_s, u"d"_s, u"e"_s},
         {{Tag::equal, 0, 1, 0, 1}, {Tag::replace, 1, 2, 1, 2}, {Tag::equal, 2, 4, 2, 4}, {Tag::insert, 4, 4, 4, 5}}},
        // Equally long blocks: the earliest in a wins.
        {{u"x"_s, u"y"_s},
         {u"y"_s, u"x"_s},
         {{Tag::insert, 0, 0, 0, 1}, {Tag::equal, 0, 1, 1, 2}, {Tag::delete_, 1, 2, 2, 2}}},
        // And for it the earliest in b.
        {{u"x"_s}, {u"x"_s, u"x"_s}, {{Tag::equal, 0, 1, 0, 1}, {Tag::insert, 1, 1, 1, 2}}},
        // The longest block, not the first, anchors the rest.
        {{u"p"_s, u"q"_s, u"r"_s, u"s"_s},
         {u"r"_s, u"s"_s, u"p"_s},
         {{Tag::delete_, 0, 2, 0, 0}, {Tag::equal, 2, 4, 0, 2}, {Tag::insert, 4, 4, 2, 3}}},
        {{}, {u"a"_s}, {{Tag::insert, 0, 0, 0, 1}}},
        {{u"a"_s}, {}, {{Tag::delete_, 0, 1, 0, 0}}},
        {{}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sequenceOpcodes(c.a, c.b), c.opcodes) << c.a.join(u' ').toStdString();
    EXPECT_EQ(memberName(Tag::delete_), u"delete"_s);
}

TEST(SimilarityRatioTest, CountsMatchedUnits)
{
    struct Case {
        QString x;
        QString y;
        double ratio;
    };
    const std::vector<Case> cases{
        {u"a"_s, u"an"_s, 2.0 / 3.0}, {u"could"_s, u"would"_s, 0.8}, {u"that"_s, u"than"_s, 0.75},
        {u"in"_s, u"on"_s, 0.5},      {QString(), QString(), 1.0},   {u"is"_s, u"are"_s, 0.0},
        {u"in the"_s, u"to"_s, 0.25}, {u"abcd"_s, u"dcba"_s, 0.25},  {u"the the the"_s, u"a"_s, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x.toStdString() + " / " + c.y.toStdString());
        EXPECT_DOUBLE_EQ(similarityRatio(c.x, c.y), c.ratio);
        EXPECT_EQ(similarityBelow(c.x, c.y, 0.7), c.ratio < 0.7);
    }
}

} // namespace
} // namespace kelmora::test
