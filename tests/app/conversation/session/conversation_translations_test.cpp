/*
 * Runs reply and static text translations through ConversationTranslations with a scripted
 * language model, then checks where the result, its usage and its failure end up. The fixture
 * loads a state with two main turns and one practice turn. A test starts a translation in a
 * TaskProbe, which leaves the request waiting at the model, and then settles it with a scripted
 * answer or failure. Waiting requests are settled in the order they were made, so the order of
 * calls inside a test decides which text gets which answer. Kept results and booked usage are read
 * back from the application state store.
 */
#include "app/conversation/client/daily_limit_blocked_exception.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/session/conversation_translations.h"
#include "app/conversation/session/language_model_translation_service.h"
#include "app/core/state/application_state_store.h"
#include "tests/support/failure_of.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_language_model.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/task_probe.h"
#include "tests/support/virtual_clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelmora::test {
namespace {

const QString tutorId = QStringLiteral("ava");

// The text is copied out of the turn, so the result stays valid when the turn passed in is a
// temporary, as with storedTurn(). A language with no translation gives nullopt.
std::optional<QString> translationOf(const ConversationTurn& turn, const QString& languageTag)
{
    const QString* translation = turn.tutorReply.learnerTranslations.find(languageTag);
    return translation ? std::optional(*translation) : std::nullopt;
}

ConversationTurn exchange(const QString& id, const QString& reply)
{
    return {.id = id, .userMessage = QStringLiteral("Hi"), .tutorReply = TutorReply{.reply = reply}};
}

const ConversationTurn firstTurn = exchange(QStringLiteral("turn-1"), QStringLiteral("Hello there"));
const ConversationTurn lastTurn = exchange(QStringLiteral("turn-2"), QStringLiteral("How are you?"));
const ConversationTurn practiceTurn = exchange(QStringLiteral("turn-3"), QStringLiteral("Try it again"));
// These constants copy tutorId while the file's globals are being initialised, which happens from
// top to bottom, so tutorId has to stay above them.
const MainConversationContext mainConversation{.tutorId = tutorId};
// The source turn named here is firstTurn's id, and it must match the key under which the fixture
// stores its practice conversation.
const TrainingConversationContext practice{.tutorId = tutorId, .trainingSourceTurnId = QStringLiteral("turn-1")};

LanguageModelException modelFailure()
{
    return LanguageModelException({.code = QStringLiteral("worker_timeout")});
}

// Records what a translations object announces.
struct Announcements {
    // The connections keep this object's address and have no receiver that would end them. It must
    // therefore not be moved, and no signal may arrive once it is gone.
    explicit Announcements(ConversationTranslations& translations)
    {
        QObject::connect(&translations, &ConversationTranslations::translationFailed,
                         [this](const QString& turnId) { turns.append(turnId); });
        QObject::connect(&translations, &ConversationTranslations::staticTranslationFailed,
                         [this](const QString& key) { keys.append(key); });
    }
    // Ids are appended as they arrive and duplicates are kept, so comparing with a one-element
    // list also proves that a failure was announced once.
    QStringList turns;
    QStringList keys;
};

class ConversationTranslationsTest : public ::testing::Test {
protected:
    ConversationTranslationsTest()
    {
        // A usage other than zero lets the tests tell no booking, one booking and two bookings
        // apart.
        model.usagePerTranslation = ModelUsage{.cacheMissTokens = 10, .completionTokens = 5};
        runCoroutine(store.load());
    }

    // The id is chosen while the context is still intact; the context is moved away afterwards, so
    // the two steps can't be swapped. Returning a unique_ptr lets a test destroy the object while
    // its requests are still running.
    std::unique_ptr<ConversationTranslations> translationsFor(ConversationContext context)
    {
        const QString conversationId = std::holds_alternative<MainConversationContext>(context)
            ? tutorId
            : QStringLiteral("training:ava:turn-1");
        return std::make_unique<ConversationTranslations>(
            ConversationTranslationsSetup{store, translation, dailyLimit, std::move(context), conversationId});
    }

    // Reads the store's current data on each call and returns a copy. Index 0 is turn-1 and index
    // 1 is turn-2, in the order of the loaded list.
    ConversationTurn storedTurn(qsizetype index) const { return store.data()->conversationFor(tutorId)[index]; }
    // Requires that the loaded state holds a practice conversation started from turn-1 with at
    // least one turn; neither is checked here.
    ConversationTurn storedPracticeTurn() const
    {
        return store.data()->trainingForSource(tutorId, QStringLiteral("turn-1"))->turns[0];
    }
    // The loaded state sets no ledger, so before the first booking there may be nothing to find.
    // That case reads as zero usage, which lets a test expect "nothing booked" without asking
    // whether a ledger exists.
    ModelUsage usageTotal() const
    {
        const ConversationLedger* ledger = store.data()->conversationLedgers().find(tutorId);
        return ledger ? ledger->usageTotal() : ModelUsage{};
    }
    ModelUsage usageLastTurn() const
    {
        const ConversationLedger* ledger = store.data()->conversationLedgers().find(tutorId);
        return ledger ? ledger->usageLastTurn() : ModelUsage{};
    }

    ApplicationState loaded = ApplicationState::empty().copyWith({
        .userConfiguration = UserConfiguration{},
        .conversations = OrderedMap<TurnList>{{tutorId, TurnList{firstTurn, lastTurn}}},
        .trainingConversations
        = OrderedMap<TrainingsBySourceTurn>{{tutorId,
                                             TrainingsBySourceTurn{
                                                 {QStringLiteral("turn-1"),
                                                  TrainingConversation{.openingUserMessage = QStringLiteral("Hi"),
                                                                       .turns = TurnList{practiceTurn}}}}}},
    });
    // Members are built in the order they are declared: the saver has to precede the store, the
    // clock the daily limit, and the model the translation service, because each later one is
    // constructed from the earlier one.
    test::ScriptedStateSaver saver;
    ApplicationStateStore store{[this]() -> QCoro::Task<ApplicationState> { co_return ApplicationState(loaded); },
                                saver.saver()};
    VirtualClock clock;
    DailyUsageLimit dailyLimit{clock};
    ScriptedLanguageModel model;
    Locale learnerLanguage{QStringLiteral("pl")};
    // The service gets a callback and not a fixed language, so assigning learnerLanguage in the
    // middle of a test changes the language of the requests that follow.
    LanguageModelTranslationService translation{{model, [this] { return learnerLanguage; }}};
};

TEST_F(ConversationTranslationsTest, aReplyTranslationIsKeptWithItsTurnAndItsUsageBooked)
{
    auto translations = translationsFor(mainConversation);
    TaskProbe<void> translating(translations->translateTutorReply(lastTurn));
    // The text has reached the model before any answer is scripted. The check is an ASSERT because
    // the next lines index the first recorded context.
    ASSERT_EQ(model.translatedTexts, QStringList{QStringLiteral("How are you?")});
    EXPECT_EQ(model.translationContexts[0].conversationId(), tutorId);
    ASSERT_TRUE(model.translationContexts[0].usageCollector);
    model.translations.answer(QStringLiteral("Jak się masz?"));

    ASSERT_TRUE(translating.succeeded());
    EXPECT_EQ(translationOf(storedTurn(1), QStringLiteral("pl")), QStringLiteral("Jak się masz?"));
    EXPECT_EQ(usageTotal(), model.usagePerTranslation);
    EXPECT_EQ(usageLastTurn(), model.usagePerTranslation);
}

TEST_F(ConversationTranslationsTest, callersOfOneTextAndLanguageShareOneRequest)
{
    auto translations = translationsFor(mainConversation);
    Announcements announced(*translations);
    // Two requests come out of these four calls: one for the reply and one for the greeting, each
    // with two callers waiting on it.
    TaskProbe<void> first(translations->translateTutorReply(lastTurn));
    TaskProbe<void> second(translations->translateTutorReply(lastTurn));
    TaskProbe<StaticTutorTextTranslation> greeting(
        translations->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    TaskProbe<StaticTutorTextTranslation> sameGreeting(
        translations->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    EXPECT_EQ(model.translatedTexts.size(), 2);

    // Another language is another request.
    learnerLanguage = Locale(QStringLiteral("de"));
    TaskProbe<void> german(translations->translateTutorReply(lastTurn));
    EXPECT_EQ(model.translatedTexts.size(), 3);

    // The three outcomes go to the requests in the order they were made: the failure to the Polish
    // reply, the second to the Polish greeting, the third to the German reply.
    model.translations.fail(std::make_exception_ptr(modelFailure()));
    model.translations.answer(QStringLiteral("Cześć!"));
    model.translations.answer(QStringLiteral("Wie geht's?"));

    EXPECT_TRUE(first.failedWith<LanguageModelException>());
    EXPECT_TRUE(second.failedWith<LanguageModelException>());
    // Both callers see the failure, yet it is announced once, because they shared one request.
    EXPECT_EQ(announced.turns, QStringList{QStringLiteral("turn-2")});
    ASSERT_TRUE(greeting.succeeded() && sameGreeting.succeeded());
    EXPECT_EQ(greeting.value().languageTag, QStringLiteral("pl"));
    EXPECT_EQ(greeting.value().text, QStringLiteral("Cześć!"));
    EXPECT_EQ(sameGreeting.value().text, QStringLiteral("Cześć!"));
    // The failure of the Polish request doesn't touch the German one for the same turn.
    EXPECT_TRUE(german.succeeded());

    // Nothing stays in flight: asking again asks the model again.
    learnerLanguage = Locale(QStringLiteral("pl"));
    TaskProbe<void> retry(translations->translateTutorReply(lastTurn));
    TaskProbe<StaticTutorTextTranslation> again(
        translations->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    // Three earlier requests plus two new ones make five. The greeting had succeeded and is still
    // asked for again, so a finished static text isn't remembered here.
    EXPECT_EQ(model.translatedTexts.size(), 5);
    model.translations.answer(QStringLiteral("Jak się masz?"));
    model.translations.answer(QStringLiteral("Cześć!"));
    EXPECT_TRUE(retry.succeeded() && again.succeeded());
}

TEST_F(ConversationTranslationsTest, theDailyLimitRefusesNewRequestsWithoutAnnouncingThem)
{
    auto translations = translationsFor(mainConversation);
    Announcements announced(*translations);
    TaskProbe<void> running(translations->translateTutorReply(lastTurn));
    TaskProbe<StaticTutorTextTranslation> runningGreeting(
        translations->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    // The limit is reached after two requests have gone out, so the test can tell running work
    // from new work.
    dailyLimit.limitReached(DailyLimitScope::device);

    // A reply is refused even while its translation runs; a static text shares the running one.
    EXPECT_TRUE(failureOf<DailyLimitBlockedException>(translations->translateTutorReply(lastTurn)));
    EXPECT_TRUE(failureOf<DailyLimitBlockedException>(translations->translateTutorReply(firstTurn)));
    TaskProbe<StaticTutorTextTranslation> sharedGreeting(
        translations->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    EXPECT_FALSE(sharedGreeting.isDone());
    EXPECT_TRUE(failureOf<DailyLimitBlockedException>(
        translations->translateStaticTutorText(QStringLiteral("notice-translation"), QStringLiteral("Note"))));
    // Still the two requests from before the limit: neither the refused calls nor the shared
    // greeting reached the model.
    EXPECT_EQ(model.translatedTexts.size(), 2);
    EXPECT_TRUE(announced.turns.isEmpty() && announced.keys.isEmpty());

    // A reply translated already needs no request.
    ConversationTurn translated = firstTurn;
    // The translation is added to the copy passed in, while the stored turn-1 still has none. The
    // passed turn is thus what decides that no request is needed.
    translated.tutorReply = firstTurn.tutorReply.withTranslation(QStringLiteral("pl"), QStringLiteral("Cześć"));
    runCoroutine(translations->translateTutorReply(translated));
    EXPECT_EQ(model.translatedTexts.size(), 2);

    // Requests that were running when the limit was reached may still finish, and the greeting's
    // late caller gets its result too.
    model.translations.answer(QStringLiteral("Jak się masz?"));
    model.translations.answer(QStringLiteral("Cześć!"));
    EXPECT_TRUE(running.succeeded());
    EXPECT_TRUE(sharedGreeting.succeeded());
}

TEST_F(ConversationTranslationsTest, aFailedReplyTranslationIsAnnouncedAndStillBooksItsUsage)
{
    auto translations = translationsFor(mainConversation);
    Announcements announced(*translations);
    TaskProbe<void> failing(translations->translateTutorReply(lastTurn));
    model.translations.fail(std::make_exception_ptr(modelFailure()));
    TaskProbe<void> blank(translations->translateTutorReply(firstTurn));
    // An answer made of blanks counts as a failed translation and ends in the same exception type
    // as a model error.
    model.translations.answer(QStringLiteral("   "));

    EXPECT_TRUE(failing.failedWith<LanguageModelException>());
    EXPECT_TRUE(blank.failedWith<LanguageModelException>());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(announced.turns, (QStringList{QStringLiteral("turn-2"), QStringLiteral("turn-1")}));
    EXPECT_TRUE(storedTurn(0).tutorReply.learnerTranslations.isEmpty());
    EXPECT_TRUE(storedTurn(1).tutorReply.learnerTranslations.isEmpty());
    // Both calls are booked in the total although neither gave a usable text. The last turn's
    // usage holds one of them, which fits turn-2 being the last stored turn and turn-1 an older
    // one.
    EXPECT_EQ(usageTotal(), model.usagePerTranslation + model.usagePerTranslation);
    EXPECT_EQ(usageLastTurn(), model.usagePerTranslation);
}

TEST_F(ConversationTranslationsTest, aTranslationTheStoreRefusesIsAnnounced)
{
    auto translations = translationsFor(mainConversation);
    Announcements announced(*translations);
    // This id isn't among the stored turns. The model answers normally and the failure comes
    // afterwards, when the result is to be kept, and it is announced just like a model failure.
    const ConversationTurn gone = exchange(QStringLiteral("turn-9"), QStringLiteral("Bye"));
    TaskProbe<void> translating(translations->translateTutorReply(gone));
    model.translations.answer(QStringLiteral("Pa"));

    EXPECT_TRUE(translating.failedWith<StateError>());
    EXPECT_EQ(announced.turns, QStringList{QStringLiteral("turn-9")});
}

TEST_F(ConversationTranslationsTest, aPracticeReplyIsKeptInItsPracticeTurnWithoutUsage)
{
    auto translations = translationsFor(practice);
    TaskProbe<void> translating(translations->translateTutorReply(practiceTurn));
    EXPECT_EQ(model.translationContexts[0].conversationId(), QStringLiteral("training:ava:turn-1"));
    model.translations.answer(QStringLiteral("Spróbuj jeszcze raz"));
    // The constant practiceTurn still carries no translation, even though the stored turn now
    // does, so this call asks the model again.
    TaskProbe<void> failing(translations->translateTutorReply(practiceTurn));
    model.translations.fail(std::make_exception_ptr(modelFailure()));
    TaskProbe<StaticTutorTextTranslation> opening(translations->translateStaticTutorText(
        QStringLiteral("training-opening-translation"), QStringLiteral("Let's practise")));
    model.translations.answer(QStringLiteral("Poćwiczmy"));

    ASSERT_TRUE(translating.succeeded());
    EXPECT_EQ(translationOf(storedPracticeTurn(), QStringLiteral("pl")), QStringLiteral("Spróbuj jeszcze raz"));
    // turn-1 is the practice's source in the main conversation; it must not receive the practice
    // reply's translation.
    EXPECT_TRUE(storedTurn(0).tutorReply.learnerTranslations.isEmpty());
    EXPECT_TRUE(failing.failed());
    EXPECT_TRUE(opening.succeeded());
    // Two answers and one failure in a practice conversation leave the tutor's ledger figures at
    // zero.
    EXPECT_EQ(usageTotal(), ModelUsage{});
}

TEST_F(ConversationTranslationsTest, aStaticTextsUsageCountsInTheTotalOnlyAndItsFailureNamesTheKey)
{
    auto translations = translationsFor(mainConversation);
    Announcements announced(*translations);
    TaskProbe<StaticTutorTextTranslation> greeting(
        translations->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    model.translations.answer(QStringLiteral("Cześć!"));
    TaskProbe<StaticTutorTextTranslation> notice(
        translations->translateStaticTutorText(QStringLiteral("notice-translation"), QStringLiteral("Note")));
    model.translations.fail(std::make_exception_ptr(modelFailure()));

    ASSERT_TRUE(greeting.succeeded());
    EXPECT_TRUE(notice.failedWith<LanguageModelException>());
    EXPECT_EQ(announced.keys, QStringList{QStringLiteral("notice-translation")});
    // One successful and one failed static text are both booked in the total. A static text
    // belongs to no turn, so the last turn's usage stays at zero.
    EXPECT_EQ(usageTotal(), model.usagePerTranslation + model.usagePerTranslation);
    EXPECT_EQ(usageLastTurn(), ModelUsage{});
    EXPECT_EQ(storedTurn(1).tutorReply.learnerTranslations.size(), 0);
}

TEST_F(ConversationTranslationsTest, aDialectChangeMarkerIsRefusedAsTheArgument)
{
    auto translations = translationsFor(mainConversation);
    std::optional<QCoro::Task<void>> refused;
    // The call itself must not throw: the error travels in the returned task and surfaces when
    // that task is run below. The optional lets the task outlive the macro's own scope.
    EXPECT_NO_THROW(refused.emplace(translations->translateTutorReply(
        ConversationTurn::dialectChangeMarker(QStringLiteral("variant-3"), QStringLiteral("Now British")))));
    const auto error = failureOf<ArgumentError>(std::move(*refused));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->argumentName(), QStringLiteral("turn"));
    EXPECT_EQ(error->message(), QStringLiteral("must be a tutor reply"));
    EXPECT_TRUE(model.translatedTexts.isEmpty());
}

TEST_F(ConversationTranslationsTest, aTranslationOutlivingItsOwnerStillKeepsItsResult)
{
    auto translations = translationsFor(mainConversation);
    TaskProbe<void> reply(translations->translateTutorReply(lastTurn));
    TaskProbe<StaticTutorTextTranslation> greeting(
        translations->translateStaticTutorText(QStringLiteral("greeting-translation"), QStringLiteral("Hi!")));
    // Both requests are still waiting when their owner is destroyed. What the tasks need after the
    // model answers can't depend on that object; the store, the model and the service belong to
    // the fixture and live on.
    translations.reset();
    model.translations.answer(QStringLiteral("Jak się masz?"));
    model.translations.fail(std::make_exception_ptr(modelFailure()));

    EXPECT_TRUE(reply.succeeded());
    EXPECT_TRUE(greeting.failedWith<LanguageModelException>());
    EXPECT_EQ(translationOf(storedTurn(1), QStringLiteral("pl")), QStringLiteral("Jak się masz?"));
    // The answered reply and the failed greeting are both booked after the owner is gone.
    EXPECT_EQ(usageTotal(), model.usagePerTranslation + model.usagePerTranslation);
}

} // namespace
} // namespace kelmora::test
