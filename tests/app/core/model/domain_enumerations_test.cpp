/*
 * Checks how the model's enumerations turn into text and how they are read back, by exact member
 * name or from a JSON value. Each row of the parameterised suite runs one JSON value through four
 * readers at once, so it shows which reader accepts the value and what the others fall back to.
 */
#include "app/core/model/domain_enumerations.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using json::Json;

TEST(DomainEnumerationsTest, TextFormsNameTheTypeAndTheMember)
{
    EXPECT_EQ(textForm(EnglishDialect::us), QStringLiteral("EnglishDialect.us"));
    EXPECT_EQ(textForm(LearnerGoal::sortThoughts), QStringLiteral("LearnerGoal.sortThoughts"));
    EXPECT_EQ(textForm(PermissionInterruption::speechRecognition),
              QStringLiteral("PermissionInterruption.speechRecognition"));
    EXPECT_EQ(textForm(OnboardingStage::femaleVoice), QStringLiteral("OnboardingStage.femaleVoice"));
    EXPECT_EQ(memberName(VoiceQuality::basic), QStringLiteral("basic"));
    // Pins the number as well as the names, so putting another member before uk fails here.
    EXPECT_EQ(static_cast<int>(EnglishDialect::uk), 1);
}

TEST(DomainEnumerationsTest, MemberNamesMatchExactly)
{
    EXPECT_EQ(memberNamed<EnglishLevel>(QStringView(u"intermediate")), EnglishLevel::intermediate);
    EXPECT_EQ(memberNamed<EnglishLevel>(QStringView(u"Intermediate")), std::nullopt);
    EXPECT_EQ(memberNamed<EnglishDialect>(QStringView(u" us")), std::nullopt);
}

TEST(DomainEnumerationsTest, LearnerGoalsTravelByWireWord)
{
    // sortThoughts is the one goal whose wire word differs from its member name, so the two forms
    // can't stand in for each other.
    const std::pair<LearnerGoal, std::string_view> words[] = {{LearnerGoal::vent, "vent"},
                                                              {LearnerGoal::learn, "learn"},
                                                              {LearnerGoal::sortThoughts, "sort_thoughts"},
                                                              {LearnerGoal::decide, "decide"},
                                                              {LearnerGoal::chat, "chat"}};
    for (const auto& [goal, word] : words) {
        EXPECT_EQ(learnerGoalWireWord(goal), word);
        EXPECT_EQ(learnerGoalFromWire(Json(std::string(word))), goal);
    }
}

struct LooseCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold just letters,
    // digits or underscores.
    const char* name;
    Json value;
    CorrectionKind correction;
    DialectDifferenceKind difference;
    // Empty when no goal is read; the other readers have no empty result and fall back to grammar,
    // word and typed.
    std::optional<LearnerGoal> goal;
    LearnerInputChannel channel;
};

class LooseValueTest : public ::testing::TestWithParam<LooseCase> { };

TEST_P(LooseValueTest, ReadsLooseValues)
{
    const LooseCase& c = GetParam();
    EXPECT_EQ(correctionKindFromWire(c.value), c.correction);
    EXPECT_EQ(dialectDifferenceKindFromWire(c.value), c.difference);
    EXPECT_EQ(learnerGoalFromWire(c.value), c.goal);
    EXPECT_EQ(learnerInputChannelFromWire(c.value), c.channel);
}

using K = CorrectionKind;
using D = DialectDifferenceKind;
using C = LearnerInputChannel;

// The readers differ in strictness. Correction kinds and goals are trimmed and case-folded, so "
// NATURAL" and " Sort_Thoughts " are read, while "Spelling", "phrase " and "Speech" miss their
// exact words and fall back.
INSTANTIATE_TEST_SUITE_P(
    Cases, LooseValueTest,
    ::testing::Values(LooseCase{"Absent", Json(), K::grammar, D::word, std::nullopt, C::typed},
                      LooseCase{"NaturalShouted", Json(" NATURAL"), K::natural, D::word, std::nullopt, C::typed},
                      LooseCase{"OtherWord", Json("style"), K::grammar, D::word, std::nullopt, C::typed},
                      LooseCase{"Number", Json(3), K::grammar, D::word, std::nullopt, C::typed},
                      LooseCase{"SpellingExact", Json("spelling"), K::grammar, D::spelling, std::nullopt, C::typed},
                      LooseCase{"SpellingCapitalised", Json("Spelling"), K::grammar, D::word, std::nullopt, C::typed},
                      LooseCase{"PhraseWithSpace", Json("phrase "), K::grammar, D::word, std::nullopt, C::typed},
                      LooseCase{"GoalWithSpacesAndCase", Json(" Sort_Thoughts "), K::grammar, D::word,
                                LearnerGoal::sortThoughts, C::typed},
                      LooseCase{"GoalMemberNameIsNoWireWord", Json("sortThoughts"), K::grammar, D::word, std::nullopt,
                                C::typed},
                      LooseCase{"GoalNotText", Json::array({"vent"}), K::grammar, D::word, std::nullopt, C::typed},
                      LooseCase{"Speech", Json("speech"), K::grammar, D::word, std::nullopt, C::speech},
                      LooseCase{"SpeechCapitalised", Json("Speech"), K::grammar, D::word, std::nullopt, C::typed}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelmora::test
