/*
 * Checks how a launch-debug JSON map becomes the typed seeds a conversation screen starts from.
 * The tests split the reader's rules in three: maps with nothing for this screen leave the
 * defaults, a value of the wrong type or an unknown name is dropped, and valid values arrive
 * trimmed and typed. Reading is a plain call from map to struct, so no test needs a screen, a
 * store or any order of calls.
 */
#include "app/screens/conversation/conversation_screen_seeds.h"

#include <QList>

#include <gtest/gtest.h>

#include <functional>

namespace kelmora::test {
namespace {

// Puts the value under the prefixed key the reader looks for: seed("voiceName", 7) gives
// {"ConversationScreen.voiceName": 7}.
json::Json seed(const char* name, json::Json value)
{
    return json::Json{{std::string("ConversationScreen.") + name, std::move(value)}};
}

TEST(ConversationScreenSeeds, OrdinaryUseAndMapsOfAnotherShapeSeedNothing)
{
    // An array and a bare string must be tolerated like an empty object, and a key with another
    // screen's prefix must not leak in although its last part matches.
    for (const json::Json& map : {json::Json::object(), json::Json::array(), json::Json("x"),
                                  json::Json{{"OnboardingScreen._profileOpen", true}}}) {
        const ConversationScreenSeeds seeds = conversationScreenSeeds(map);
        EXPECT_FALSE(seeds.profileOpen);
        EXPECT_EQ(seeds.composerMode, ComposerMode::idle);
        EXPECT_FALSE(seeds.waitingForTutor);
        EXPECT_FALSE(seeds.seedsDailyUsage());
    }
}

TEST(ConversationScreenSeeds, AValueOfAnotherTypeCountsAsAbsent)
{
    struct Case {
        json::Json map;
        // Tells whether the row's own field left its default, so the loop can expect false for
        // each row.
        std::function<bool(const ConversationScreenSeeds&)> seeded;
    };
    // A right type is not enough: a voice name of blanks, an unlisted quality and a fractional
    // 12.5 seconds are dropped as well.
    const QList<Case> cases{
        {seed("_profileOpen", "true"), [](const auto& s) { return s.profileOpen; }},
        {seed("_clearOpen", 1), [](const auto& s) { return s.clearOpen; }},
        {seed("voiceName", 7), [](const auto& s) { return s.voiceName.has_value(); }},
        {seed("voiceName", "   "), [](const auto& s) { return s.voiceName.has_value(); }},
        {seed("voiceQuality", "ultra"), [](const auto& s) { return s.voiceQuality.has_value(); }},
        {seed("_composerMode", "awaitingTranscript"),
         [](const auto& s) { return s.composerMode != ComposerMode::idle; }},
        {seed("composerDraft", json::Json::array()), [](const auto& s) { return s.composerDraft.has_value(); }},
        {seed("waitingForTutor", "yes"), [](const auto& s) { return s.waitingForTutor.has_value(); }},
        {seed("presentation", "other"), [](const auto& s) { return s.tutorReplyError.has_value(); }},
        {seed("_profileEdit", "age"), [](const auto& s) { return s.profileEdit != ProfileEdit::none; }},
        {seed("dailyRemainingSeconds", 12.5), [](const auto& s) { return s.seedsDailyUsage(); }},
        {seed("dailyRemainingSeconds", "60"), [](const auto& s) { return s.seedsDailyUsage(); }},
        {seed("dailyLimitScope", true), [](const auto& s) { return s.seedsDailyUsage(); }},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.seeded(conversationScreenSeeds(c.map))) << c.map.dump();
}

TEST(ConversationScreenSeeds, ValuesThatCountAreRead)
{
    const ConversationScreenSeeds seeds = conversationScreenSeeds(json::Json{
        {"ConversationScreen._dialectOpen", true},
        {"ConversationScreen.voiceName", "  Ava  "},
        {"ConversationScreen.voiceQuality", "enhanced"},
        {"ConversationScreen._composerMode", "transcribed"},
        {"ConversationScreen.composerDraft", "draft"},
        {"ConversationScreen.waitingForTutor", true},
        {"ConversationScreen.presentation", "tutorReplyError"},
        {"ConversationScreen.tutorReplyErrorTranscript", 5},
        {"ConversationScreen._profileEdit", "name"},
        {"ConversationScreen.profileInputError", "level"},
        {"ConversationScreen.dailyLimitScope", "nowhere"},
    });
    EXPECT_TRUE(seeds.dialectOpen);
    EXPECT_EQ(seeds.voiceName, QStringLiteral("Ava"));
    EXPECT_EQ(seeds.voiceQuality, VoiceQuality::enhanced);
    EXPECT_EQ(seeds.composerMode, ComposerMode::transcribed);
    EXPECT_EQ(seeds.composerDraft, QStringLiteral("draft"));
    // The outer optional says that the screen waits; the text inside is empty because the map has
    // no pendingReplyTranscript.
    EXPECT_EQ(seeds.waitingForTutor, QString()) << "no pending transcript: an empty text";
    ASSERT_TRUE(seeds.tutorReplyError);
    // The transcript 5 is no string, so it is dropped alone and the error presentation still
    // stands.
    EXPECT_EQ(seeds.tutorReplyError->text, QString());
    EXPECT_EQ(seeds.profileEdit, ProfileEdit::name);
    EXPECT_FALSE(seeds.profileInputError) << "the error of another edit";
    ASSERT_TRUE(seeds.seedsDailyUsage());
    EXPECT_EQ(seeds.dailyRemainingSeconds, std::nullopt);
    // Two optionals are nested here: the outer one is set by any string, the inner one only by a
    // known scope. The boolean in the table above sets neither.
    EXPECT_EQ(*seeds.dailyLimitScope, std::nullopt) << "a string naming no scope still seeds, without a scope";
}

} // namespace
} // namespace kelmora::test
