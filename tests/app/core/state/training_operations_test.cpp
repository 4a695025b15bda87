#include "tests/app/core/state/state_store_fixture.h"

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

const QString tutor = u"maya"_s;
const QString opening = u"Let's practise: I went home."_s;

class TrainingOperationsTest : public StateStoreTest {
protected:
    // turn-1 has a complete correction, turn-2 a form without explanation, variant-3 is a marker.
    void openWithCorrections(qint64 completedTurns = 9)
    {
        ApplicationState::Values values;
        values.conversations.insertOrAssign(tutor,
                                            {exchange(u"turn-1"_s, correctedReply()),
                                             exchange(u"turn-2"_s, correctedReply(u"Fine."_s, std::nullopt)),
                                             marker(u"variant-3"_s)});
        values.conversationLedgers.insertOrAssign(tutor, ledger({.usageTotal = usage(100)}));
        values.completedTurnCount = completedTurns;
        open(ApplicationState(std::move(values)));
    }

    void startTraining() { runCoroutine(store->startOrResumeTraining(opening, u"turn-1"_s, tutor)); }
};

TEST_F(TrainingOperationsTest, StartingTwiceResumesTheFirstAndSavesOnce)
{
    openWithCorrections();
    const TrainingConversation first = runCoroutine(store->startOrResumeTraining(opening, u"turn-1"_s, tutor));
    EXPECT_EQ(first.openingUserMessage, opening);
    EXPECT_TRUE(first.turns.isEmpty());
    EXPECT_EQ(disk.count(), 1);

    const TrainingConversation again
        = runCoroutine(store->startOrResumeTraining(u"Another opening"_s, u"turn-1"_s, tutor));
    EXPECT_EQ(again.openingUserMessage, opening);
    EXPECT_EQ(disk.count(), 1);
    EXPECT_EQ(notifications.size(), 2);
    EXPECT_EQ(current().trainingForSource(tutor, u"turn-1"_s)->openingUserMessage, opening);
}

TEST_F(TrainingOperationsTest, OnlyAnExchangeWithACompleteCorrectionCanBePractised)
{
    openWithCorrections();
    for (const QString& source : {u"turn-2"_s, u"variant-3"_s, u"turn-77"_s}) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(failureOf(store->startOrResumeTraining(opening, source, tutor)),
                  u"Training source turn does not exist."_s);
    }
    EXPECT_EQ(failureOf(store->startOrResumeTraining(opening, u"turn-1"_s, u"oliver"_s)),
              u"Training source turn does not exist."_s);
    EXPECT_EQ(disk.count(), 0);
}

TEST_F(TrainingOperationsTest, TrainingTurnsShareTheTurnCountAndTouchNoLedger)
{
    openWithCorrections(9);
    startTraining();
    const auto ledgerBefore = *current().conversationLedgerFor(tutor);
    const ConversationTurn practised
        = runCoroutine(store->commitTrainingTutorReply(u"turn-1"_s, tutor, reply(u"Well done!"_s), u"I went home."_s));
    EXPECT_EQ(practised.id, u"turn-10"_s);
    EXPECT_EQ(practised.inputChannel, LearnerInputChannel::typed);
    EXPECT_EQ(practised.userMessage, u"I went home."_s);
    EXPECT_EQ(current().completedTurnCount(), 10);
    const auto training = *current().trainingForSource(tutor, u"turn-1"_s);
    EXPECT_EQ(training.openingUserMessage, opening);
    ASSERT_EQ(training.turns.size(), 1);
    EXPECT_EQ(training.turns[0].tutorReply.reply, u"Well done!"_s);
    EXPECT_TRUE(current().conversationLedgerFor(tutor)->isSameAs(ledgerBefore));
    EXPECT_EQ(current().conversationFor(tutor).size(), 3);

    const ConversationTurn main = runCoroutine(
        store->commitTutorReply(tutor, u"Hi"_s, LearnerInputChannel::typed, reply(), usage(1), 0, 0, 0, 0));
    EXPECT_EQ(main.id, u"turn-11"_s);
}

TEST_F(TrainingOperationsTest, ClearingTheConversationEndsItsTraining)
{
    openWithCorrections();
    startTraining();
    runCoroutine(store->clearConversation(tutor));
    EXPECT_EQ(failureOf(store->commitTrainingTutorReply(u"turn-1"_s, tutor, reply(), u"I went home."_s)),
              u"Training conversation does not exist."_s);
    EXPECT_EQ(disk.count(), 2);
}

TEST_F(TrainingOperationsTest, TranslationOfATrainingReplyIsStoredOnceAndTrimmed)
{
    openWithCorrections();
    startTraining();
    const ConversationTurn practised
        = runCoroutine(store->commitTrainingTutorReply(u"turn-1"_s, tutor, reply(u"Well done!"_s), u"I went home."_s));
    runCoroutine(store->saveTrainingTutorReplyTranslation(u"pl"_s, u"turn-1"_s, u" Świetnie! "_s, practised.id, tutor));
    runCoroutine(store->saveTrainingTutorReplyTranslation(u"pl"_s, u"turn-1"_s, u"Inaczej"_s, practised.id, tutor));
    const auto training = *current().trainingForSource(tutor, u"turn-1"_s);
    EXPECT_EQ(*training.turns[0].tutorReply.learnerTranslations.find(u"pl"_s), u"Świetnie!"_s);
    EXPECT_EQ(training.openingUserMessage, opening);
    EXPECT_EQ(disk.count(), 4);
}

TEST_F(TrainingOperationsTest, BadTrainingTranslationsFailAndChangeNothing)
{
    openWithCorrections();
    startTraining();
    const auto blank
        = argumentErrorOf(store->saveTrainingTutorReplyTranslation(u"pl"_s, u"turn-1"_s, u"  "_s, u"turn-10"_s, tutor));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->argumentName(), u"translation"_s);
    EXPECT_EQ(failureOf(store->saveTrainingTutorReplyTranslation(u"pl"_s, u"turn-1"_s, u"Tak"_s, u"turn-10"_s, tutor)),
              u"Training turn does not exist."_s);
    EXPECT_EQ(failureOf(store->saveTrainingTutorReplyTranslation(u"pl"_s, u"turn-2"_s, u"Tak"_s, u"turn-10"_s, tutor)),
              u"Training conversation does not exist."_s);
    EXPECT_EQ(disk.count(), 1);
}

} // namespace
} // namespace kelmora::test
