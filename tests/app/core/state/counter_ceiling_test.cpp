/*
 * Starts from a state whose completed-turn count and one greeting index are already the largest
 * qint64, then takes it through a tutor reply, a training reply and a clear. Each change works on
 * the state the one before returned, so the order of the calls matters. The states left by the
 * three changes are then encoded, decoded and encoded again, and the two encodings have to match
 * byte for byte.
 */
#include "app/core/state/application_data_codec.h"
#include "app/core/state/conversation_state_changes.h"
#include "app/core/state/training_state_changes.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

// Adding one to this value would overflow a signed integer, which is undefined behaviour in C++
// and not a dependable wrap.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

TutorReply correctedReply()
{
    return TutorReply{.reply = u"Nice!"_s,
                      .correctionKind = CorrectionKind::grammar,
                      .correctionEnglishForm = u"I went home."_s,
                      .correctionExplanation = u"Past tense."_s};
}

// A file holding the largest count: the count and the greeting index stay at it, the next turn is
// numbered with it (never negative), and what is written loads again.
TEST(CounterCeilingTest, TheLargestCountStaysAndTheFileStillLoads)
{
    ApplicationState::Values values;
    values.completedTurnCount = largest;
    values.greetingIndexes.insertOrAssign(u"maya"_s, largest);
    values.conversations.insertOrAssign(
        u"maya"_s,
        TurnList{
            ConversationTurn{.id = u"turn-1"_s, .userMessage = u"I goed home."_s, .tutorReply = correctedReply()}});
    // Going through the codec first makes the decoder accept the largest count too, which a state
    // built only in memory would not show.
    const ApplicationState full = decodeApplicationData(applicationDataBytes(ApplicationState(std::move(values))));

    const StateWithTurn main = withCommittedTutorReply(full,
                                                       TutorReplyCommit{.tutorId = u"maya"_s,
                                                                        .learnerMessage = u"Hello"_s,
                                                                        .reply = correctedReply(),
                                                                        .usage = ModelUsage::zero()});
    EXPECT_EQ(main.turn.id, u"turn-%1"_s.arg(largest));
    EXPECT_EQ(main.state.completedTurnCount(), largest);

    const TrainingStart training = resumedOrNewTraining(
        main.state, {.tutorId = u"maya"_s, .sourceTurnId = u"turn-1"_s, .openingMessage = u"Again"_s});
    const StateWithTurn practice = withCommittedTrainingReply(*training.state,
                                                              {.tutorId = u"maya"_s,
                                                               .sourceTurnId = u"turn-1"_s,
                                                               .learnerMessage = u"I went home."_s,
                                                               .reply = correctedReply()});
    // The practice turn ends up with the same id as the main turn above, because the count could
    // not move between the two.
    EXPECT_EQ(practice.turn.id, u"turn-%1"_s.arg(largest));
    EXPECT_EQ(practice.state.completedTurnCount(), largest);

    const ApplicationState cleared = withClearedConversation(practice.state, u"maya"_s, std::nullopt);
    // The index was set before the first change and is read after the last, so this covers all
    // three.
    EXPECT_EQ(cleared.greetingIndexFor(u"maya"_s), largest);

    for (const ApplicationState& state : {main.state, practice.state, cleared}) {
        const ApplicationState loaded = decodeApplicationData(applicationDataBytes(state));
        EXPECT_EQ(loaded.completedTurnCount(), largest);
        // Equal bytes cover whatever the encoder writes, not just the count.
        EXPECT_EQ(applicationDataBytes(loaded), applicationDataBytes(state));
    }
}

} // namespace
} // namespace kelmora::test
