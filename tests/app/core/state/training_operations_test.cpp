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

    void startTraining()
    {
        runCoroutine(
            store->startOrResumeTraining({.tutorId = tutor, .sourceTurnId = u"turn-1"_s, .openingMessage = opening}));
    }
};

TEST_F(TrainingOperationsTest, StartingTwiceResumesTheFirstAndSavesOnce)
{
    openWithCorrections();
    const TrainingConversation first = runCoroutine(
        store->startOrResumeTraining({.tutorId = tutor, .sourceTurnId = u"turn-1"_s, .openingMessage = opening}));
    EXPECT_EQ(first.openingUserMessage, opening);
    EXPECT_TRUE(first.turns.isEmpty());
    EXPECT_EQ(disk.count(), 1);

    const TrainingConversation again = runCoroutine(store->startOrResumeTraining(
        {.tutorId = tutor, .sourceTurnId = u"turn-1"_s, .openingMessage = u"Another opening"_s}));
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
        EXPECT_EQ(failureOf(store->startOrResumeTraining(
                      {.tutorId = tutor, .sourceTurnId = source, .openingMessage = opening})),
                  u"Training source turn does not exist."_s);
    }
    EXPECT_EQ(failureOf(store->startOrResumeTraining(
                  {.tutorId = u"oliver"_s, .sourceTurnId = u"turn-1"_s, .openingMessage = opening})),
              u"Training source turn does not exist."_s);
    EXPECT_EQ(disk.count(), 0);
}

TEST_F(TrainingOperationsTest, TrainingTurnsShareTheTurnCountAndTouchNoLedger)
{
    openWithCorrections(9);
    startTraining();
    const auto ledgerBefore = *current().conversationLedgerFor(tutor);
    const ConversationTurn practised
        = runCoroutine(store->commitTrainingTutorReply({.tutorId = tutor,
                                                        .sourceTurnId = u"turn-1"_s,
                                                        .learnerMessage = u"I went home."_s,
                                                        .reply = reply(u"Well done!"_s)}));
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

    const ConversationTurn main = runCoroutine(store->commitTutorReply({.tutorId = tutor,
                                                                        .learnerMessage = u"Hi"_s,
                                                                        .inputChannel = LearnerInputChannel::typed,
                                                                        .reply = reply(),
                                                                        .usage = usage(1)}));
    EXPECT_EQ(main.id, u"turn-11"_s);
}

TEST_F(TrainingOperationsTest, ClearingTheConversationEndsItsTraining)
{
    openWithCorrections();
    startTraining();
    runCoroutine(store->clearConversation(tutor));
    EXPECT_EQ(
        failureOf(store->commitTrainingTutorReply(
            {.tutorId = tutor, .sourceTurnId = u"turn-1"_s, .learnerMessage = u"I went home."_s, .reply = reply()})),
        u"Training conversation does not exist."_s);
    EXPECT_EQ(disk.count(), 2);
}

TEST_F(TrainingOperationsTest, TranslationOfATrainingReplyIsStoredOnceAndTrimmed)
{
    openWithCorrections();
    startTraining();
    const ConversationTurn practised
        = runCoroutine(store->commitTrainingTutorReply({.tutorId = tutor,
                                                        .sourceTurnId = u"turn-1"_s,
                                                        .learnerMessage = u"I went home."_s,
                                                        .reply = reply(u"Well done!"_s)}));
    runCoroutine(store->saveTrainingTutorReplyTranslation({.tutorId = tutor,
                                                           .sourceTurnId = u"turn-1"_s,
                                                           .turnId = practised.id,
                                                           .languageTag = u"pl"_s,
                                                           .translation = u" Świetnie! "_s}));
    runCoroutine(store->saveTrainingTutorReplyTranslation({.tutorId = tutor,
                                                           .sourceTurnId = u"turn-1"_s,
                                                           .turnId = practised.id,
                                                           .languageTag = u"pl"_s,
                                                           .translation = u"Inaczej"_s}));
    const auto training = *current().trainingForSource(tutor, u"turn-1"_s);
    EXPECT_EQ(*training.turns[0].tutorReply.learnerTranslations.find(u"pl"_s), u"Świetnie!"_s);
    EXPECT_EQ(training.openingUserMessage, opening);
    EXPECT_EQ(disk.count(), 4);
}

TEST_F(TrainingOperationsTest, BadTrainingTranslationsFailAndChangeNothing)
{
    openWithCorrections();
    startTraining();
    const auto blank = argumentErrorOf(store->saveTrainingTutorReplyTranslation({.tutorId = tutor,
                                                                                 .sourceTurnId = u"turn-1"_s,
                                                                                 .turnId = u"turn-10"_s,
                                                                                 .languageTag = u"pl"_s,
                                                                                 .translation = u"  "_s}));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->argumentName(), u"translation"_s);
    EXPECT_EQ(failureOf(store->saveTrainingTutorReplyTranslation({.tutorId = tutor,
                                                                  .sourceTurnId = u"turn-1"_s,
                                                                  .turnId = u"turn-10"_s,
                                                                  .languageTag = u"pl"_s,
                                                                  .translation = u"Tak"_s})),
              u"Training turn does not exist."_s);
    EXPECT_EQ(failureOf(store->saveTrainingTutorReplyTranslation({.tutorId = tutor,
                                                                  .sourceTurnId = u"turn-2"_s,
                                                                  .turnId = u"turn-10"_s,
                                                                  .languageTag = u"pl"_s,
                                                                  .translation = u"Tak"_s})),
              u"Training conversation does not exist."_s);
    EXPECT_EQ(disk.count(), 1);
}

} // namespace
} // namespace kelmora::test
