/*
 * Tests the rules that decide whether a pair of American and British forms from a packet may
 * become a card. Pairs are built as JSON, judged by applyDialectPacket against the learner's
 * messages and the stored word keys, and compared by the list of rules they break. Single pairs
 * are covered by a parameterised table, while the packet tests look at how earlier pairs affect
 * later ones. The accepted verdicts then go to nextDialectWordKeys, whose result is the key list
 * to store next.
 */
#include "app/core/model/dialect_card_rules.h"

#include <gtest/gtest.h>

namespace kelmora {

// GoogleTest finds this through the enum's own namespace, so it stays outside the unnamed one. The
// names are indexed by the enum's number and must keep the same order and length as its values.
void PrintTo(DialectCardRule rule, std::ostream* out)
{
    static constexpr const char* names[] = {"shape", "anch", "same", "art", "near", "a", "dup", "samePair"};
    *out << names[int(rule)];
}

namespace {

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;
using Rules = QList<DialectCardRule>;
using enum DialectCardRule;

// messageIndex counts from 1 and is passed as JSON, so that tests can also give it a wrong type.
// Without usedBase the key is left out altogether, which is not the same as a blank one.
Json pair(const char* american, const char* british, const char* usedBase = nullptr, Json messageIndex = 1)
{
    Json result = {{"messageIndex", messageIndex},
                   {"americanEnglishForm", american},
                   {"britishEnglishForm", british},
                   {"kind", "word"},
                   {"meaningSentence", "Znaczenie."}};
    if (usedBase)
        result["usedBase"] = usedBase;
    return result;
}

Rules rulesOf(const QList<DialectPairVerdict>& verdicts, qsizetype index)
{
    return verdicts.at(index).rules;
}

// One pair judged alone against one learner message.
struct SinglePairCase {
    const char* name;
    const char16_t* message;
    Json pair;
    Rules rules;
    // Makes GoogleTest print the case name instead of the raw bytes of the struct.
    friend void PrintTo(const SinglePairCase& c, std::ostream* out) { *out << c.name; }
};

class SinglePairTest : public ::testing::TestWithParam<SinglePairCase> { };

TEST_P(SinglePairTest, BreaksExactlyTheListedRules)
{
    const auto& c = GetParam();
    const auto verdicts = applyDialectPacket({}, {QString::fromUtf16(c.message)}, {c.pair});
    ASSERT_EQ(verdicts.size(), 1);
    EXPECT_EQ(verdicts[0].rules, c.rules);
    // Each pair in this table has a meaning, so a card must exist exactly when no rule is broken.
    EXPECT_EQ(verdicts[0].card().has_value(), c.rules.isEmpty());
}

// The anchoring cases show that a form may match the start of a word but not its inside: "lift" is
// found in "lifts" and not in "shoplift". "Colour" and "colour!" differ only in case and
// punctuation, which breaks both same and near, listed in that order. A message index given as the
// digits "1" is accepted like the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SinglePairTest,
    ::testing::Values(
        SinglePairCase{"passing", u"We took the elevator", pair("elevator", "lift", "elevator"), {}},
        SinglePairCase{"formFoundAsWordPrefix", u"The lifts were broken", pair("elevator", "lift", "lift"), {}},
        SinglePairCase{"notAnchored", u"I like my new phone", pair("elevator", "lift", "lift"), {anch}},
        SinglePairCase{"formOnlyInsideAWord", u"I shoplift", pair("elevator", "lift", "lift"), {anch}},
        SinglePairCase{"colourSpelling", u"What color is it", pair("color", "colour", "color"), {near}},
        SinglePairCase{"greySpelling", u"It is gray", pair("gray", "grey", "gray"), {near}},
        SinglePairCase{
            "onlyAnArticle", u"She went to hospital", pair("to the hospital", "to hospital", "hospital"), {art}},
        SinglePairCase{"sameWords", u"What a Colour", pair("Colour", "colour!", "colour"), {same, near}},
        SinglePairCase{"multiWordPhrase",
                       u"I will call you on the weekend",
                       pair("on the weekend", "at the weekend", "weekend"),
                       {}},
        SinglePairCase{"upperCaseMessage", u"TAKE THE ELEVATOR", pair("elevator", "lift", "elevator"), {}},
        SinglePairCase{"messageIndexAsDigits", u"Take the elevator", pair("elevator", "lift", "elevator", "1"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialectShapeTest, UnusablePairsBreakOnlyShapeAndCarryNoKey)
{
    const QStringList messages = {u"one flat"_s, u"two flat"_s, u"three flat"_s};
    Json noBritish = pair("apartment", "flat");
    noBritish.erase("britishEnglishForm");
    // With three messages the valid indexes are 1 to 3, so 0, 4 and -1 fail, as do the
    // floating-point 1.0 and texts that are not all digits. The last pair is the valid one that
    // proves the others fail for their own reason.
    const std::vector<Json> pairs = {
        pair("apartment", "flat", nullptr, 0),
        pair("apartment", "flat", nullptr, 4),
        pair("apartment", "flat", nullptr, -1),
        pair("apartment", "flat", nullptr, 1.0),
        pair("apartment", "flat", nullptr, "1a"),
        pair("apartment", "flat", nullptr, ""),
        pair("apartment", "   ", nullptr),
        noBritish,
        Json("apartment"),
        Json::array(),
        pair("apartment", "flat", nullptr, "3"),
    };
    const auto verdicts = applyDialectPacket({}, messages, pairs);
    ASSERT_EQ(verdicts.size(), qsizetype(pairs.size()));
    // Stops one short, because the last pair is the valid one and is checked after the loop.
    for (qsizetype i = 0; i + 1 < verdicts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(verdicts[i].rules, Rules{shape});
        EXPECT_FALSE(verdicts[i].messageIndex);
        EXPECT_FALSE(verdicts[i].wordKey);
        // The verdict keeps the input JSON unchanged, even when it is not an object at all.
        EXPECT_EQ(verdicts[i].pair, pairs[std::size_t(i)]);
    }
    EXPECT_EQ(verdicts.back().rules, Rules{});
    // The text "3" is turned into the number 3 and points to "three flat", where the form is
    // found.
    EXPECT_EQ(verdicts.back().messageIndex, 3);
}

TEST(DialectPacketTest, StoredKeysAndRepeatsInsideThePacket)
{
    const QStringList stored = {u"flat"_s};
    // The first pair's key is already stored, the second's is new, and the third repeats the
    // second's key inside the packet.
    const auto verdicts = applyDialectPacket(
        stored, {u"I live in a flat near the lift"_s},
        {pair("apartment", "flat", "flat"), pair("elevator", "lift", "lift"), pair("elevator", "lift", "lift")});
    EXPECT_EQ(rulesOf(verdicts, 0), Rules{a});
    EXPECT_EQ(rulesOf(verdicts, 1), Rules{});
    EXPECT_EQ(rulesOf(verdicts, 2), Rules{dup});
    EXPECT_EQ(verdicts[1].wordKey, u"lift"_s);
    // The newly accepted key goes in front of the stored one.
    EXPECT_EQ(nextDialectWordKeys(stored, {verdicts[1]}), (QStringList{u"lift"_s, u"flat"_s}));
}

TEST(DialectPacketTest, SamePairUnderAnotherKeyIsRemembered)
{
    Json first = pair("elevator", "lift", "lift");
    // The key "lifts" differs from "lift", so this is no dup. The forms are equal once case and
    // outer spaces are ignored, which breaks samePair instead.
    Json second = pair("Elevator", " lift ", "lifts");
    const auto verdicts = applyDialectPacket({}, {u"the lift"_s}, {first, second});
    EXPECT_EQ(rulesOf(verdicts, 0), Rules{});
    EXPECT_EQ(rulesOf(verdicts, 1), Rules{samePair});
    // A repeated pair still refreshes its key, so its word counts as shown.
    EXPECT_EQ(nextDialectWordKeys({u"lifts"_s, u"x"_s}, verdicts), (QStringList{u"lifts"_s, u"lift"_s, u"x"_s}));
}

TEST(DialectPacketTest, PairWithoutMeaningIsNotRememberedAndGivesNoCard)
{
    Json silent = pair("elevator", "lift", "lift");
    // A blank meaning breaks no rule, but the verdict yields no card.
    silent["meaningSentence"] = "  ";
    // Same forms under a different key: samePair would show up here if the silent pair had been
    // remembered.
    Json second = pair("elevator", "lift", "elevator");
    const auto verdicts = applyDialectPacket({}, {u"the lift"_s}, {silent, second});
    EXPECT_EQ(rulesOf(verdicts, 0), Rules{});
    EXPECT_FALSE(verdicts[0].card());
    EXPECT_EQ(rulesOf(verdicts, 1), Rules{});
    EXPECT_TRUE(verdicts[1].card());
}

TEST(DialectPacketTest, EmptyKeysCollideButAreNeverStored)
{
    const auto verdicts
        = applyDialectPacket({}, {u"the lift and the flat"_s}, {pair("elevator", "lift"), pair("apartment", "flat")});
    // With neither usedBase nor used the key is empty. The second pair has an empty key as well,
    // so it counts as dup although its words are different.
    EXPECT_EQ(verdicts[0].wordKey, QString());
    EXPECT_EQ(rulesOf(verdicts, 0), Rules{});
    EXPECT_EQ(rulesOf(verdicts, 1), Rules{dup});
    EXPECT_EQ(nextDialectWordKeys({u"k"_s}, verdicts), QStringList{u"k"_s});
}

TEST(DialectPacketTest, KeyFromUsedNeverCountsAsShownBefore)
{
    Json fromUsed = pair("elevator", "lift");
    // Normalises to "lift", which is already stored, yet no rule is broken: a key taken from used
    // is not held against the stored keys.
    fromUsed["used"] = "The  Lift";
    // A blank usedBase counts as missing, so the key comes from used here too.
    Json blankBase = pair("elevator", "lift", "  ");
    blankBase["used"] = "lift";
    const auto verdicts = applyDialectPacket({u"lift"_s}, {u"the lift"_s}, {fromUsed});
    EXPECT_EQ(verdicts[0].wordKey, u"lift"_s);
    EXPECT_EQ(rulesOf(verdicts, 0), Rules{});
    EXPECT_EQ(applyDialectPacket({u"lift"_s}, {u"the lift"_s}, {blankBase})[0].rules, Rules{});
}

TEST(DialectPacketTest, NearPairsStillTakePartInRepeatChecks)
{
    const auto verdicts
        = applyDialectPacket({}, {u"my color"_s}, {pair("color", "colour", "color"), pair("color", "colour", "color")});
    EXPECT_EQ(rulesOf(verdicts, 0), Rules{near});
    // The first pair was rejected, but its key still counts, so the second breaks dup on top of
    // near.
    EXPECT_EQ(rulesOf(verdicts, 1), (Rules{near, dup}));
}

TEST(DialectCardTest, CardCarriesTrimmedFormsKindAndMeaning)
{
    Json phrase = pair(" on the weekend ", "at the weekend ", "weekend");
    phrase["kind"] = "phrase";
    // With a null meaningSentence the card takes its meaning from polishMeaning, trimmed like the
    // two forms.
    phrase["meaningSentence"] = nullptr;
    phrase["polishMeaning"] = " W weekend. ";
    Json odd = pair("elevator", "lift", "lift");
    // Not a recognised kind, so the card falls back to word.
    odd["kind"] = "Spelling";
    const auto verdicts = applyDialectPacket({}, {u"see you on the weekend in the lift"_s}, {phrase, odd});
    const auto card = verdicts[0].card();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->americanEnglishForm, u"on the weekend"_s);
    EXPECT_EQ(card->britishEnglishForm, u"at the weekend"_s);
    EXPECT_EQ(card->kind, DialectDifferenceKind::phrase);
    EXPECT_EQ(card->meaningSentence, u"W weekend."_s);
    EXPECT_FALSE(card->englishExplanation);
    EXPECT_EQ(verdicts[1].card()->kind, DialectDifferenceKind::word);
}

TEST(DialectWordKeyTest, NormalisesCaseSpacesAndOneLeadingArticle)
{
    // The tab and the double space inside shrink to single spaces, the outer ones go, and the
    // leading "The" is removed.
    EXPECT_EQ(normDialectKey(u"  The \t Car  Park "), u"car park"_s);
    // One article is removed, not two, so the second "an" stays.
    EXPECT_EQ(normDialectKey(u"an an apple"), u"an apple"_s);
    // A lone article has no word after it and is kept, as removing it would leave an empty key.
    EXPECT_EQ(normDialectKey(u"a"), u"a"_s);
    // The no-break space and the ideographic space count as spaces too, so the article is still
    // recognised at the start.
    EXPECT_EQ(normDialectKey(u"\u00A0A\u3000flat"), u"flat"_s);
}

TEST(DialectWordKeyTest, NextKeysPutAcceptedKeysFirstWithoutRepeats)
{
    // The fields are the pair, the message index, the word key and the broken rules.
    DialectPairVerdict lift{Json::object(), 1, u"lift"_s, {}};
    DialectPairVerdict flat{Json::object(), 1, u"flat"_s, {samePair}};
    DialectPairVerdict rejected{Json::object(), 1, u"truck"_s, {anch}};
    DialectPairVerdict twoRules{Json::object(), 1, u"van"_s, {a, samePair}};
    // "lift" moves to the front, then "flat" moves ahead of it, because samePair alone still
    // refreshes a key. "truck" was rejected for anch and keeps its place behind them. "van" breaks
    // a second rule besides samePair and is not added.
    EXPECT_EQ(nextDialectWordKeys({u"flat"_s, u"truck"_s, u"lift"_s}, {lift, flat, rejected, twoRules}),
              (QStringList{u"flat"_s, u"lift"_s, u"truck"_s}));
}

} // namespace
} // namespace kelmora
