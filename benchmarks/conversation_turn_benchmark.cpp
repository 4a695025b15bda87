// The client's own cost of one whole conversation turn with 2,000 stored turns: the send's guards,
// the history window and the request build, parsing and checking the answer, the commit into the
// store and the start of the reading. The tutoring service answers at once from memory and the
// data file is not written, so neither the network nor the disk is in the figure.

#include "app/conversation/operations/tutoring_service_operations.h"
#include "app/speech/output/speech_plan.h"
#include "benchmarks/benchmark_main.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/app/conversation/session/conversation_session_fixture.h"

#include <benchmark/benchmark.h>

namespace kelmora::test {
namespace {

using namespace test;

// Used for both the seeded turns and the completed-turn count, so the two agree.
constexpr int storedTurns = 2000;

// Completions answered at once: a tutor reply, or an empty detection for the dialect check.
class InstantCompletions final : public LanguageModelCompletions {
public:
    // Never suspends, so an awaiting caller gets its answer without a trip through the event loop.
    // Usage is booked only when the call's context carries a collector.
    QCoro::Task<RawCompletion> complete(CompletionCall call, LlmCallContext context) override
    {
        if (context.usageCollector)
            context.usageCollector->add(replyUsage());
        // Only this operation gets the empty pair list; every other one receives the same
        // corrected reply.
        const bool detection = call.operation == QLatin1String("dialect_detection");
        co_return RawCompletion{
            .text = detection
                ? QStringLiteral(R"({"pairs":[]})")
                : QStringLiteral(R"({"reply":"That sounds lovely. What did you see there?",)"
                                 R"("correctionEnglishForm":"I went to the park yesterday.",)"
                                 R"("correctionExplanation":"Czas przeszły.","correctionKind":"grammar"})"),
            .rawBody = QStringLiteral("{}"),
            .httpStatus = 200,
            .operation = call.operation,
            .requestId = QStringLiteral("request")};
    }
};

ApplicationState longConversation()
{
    TurnList turns;
    for (int index = 1; index <= storedTurns; ++index) {
        ConversationTurn turn
            = exchangeTurn(QStringLiteral("turn-%1").arg(index),
                           QStringLiteral("Yesterday I go to the market and buy some apples, %1.").arg(index));
        turn.tutorReply.reply = QStringLiteral("Apples are great in autumn. Which kind did you buy this time?");
        turns.append(std::move(turn));
    }
    // The turns are filed under the test tutor's id, the same id the session is later set up with,
    // so the session works on this long conversation.
    return ApplicationState(ApplicationState::Values{.userConfiguration = testConfiguration(),
                                                     .conversations = {{testTutor().id, std::move(turns)}},
                                                     .completedTurnCount = storedTurns});
}

// Members are built in the order they are declared, and later ones use earlier ones: operations
// takes completions, recorder and profileStore, translation takes operations, and services takes
// store and operations. Keep that order when adding a member. The session is declared last, so its
// pointer is released before the things it was built from.
struct TurnBench : ConversationSessionWorld {
    InstantCompletions completions;
    RecordingAttemptRecorder recorder;
    RecordingProfileExtractionStore profileStore;
    TutoringServiceOperations operations{ModelOperationServices{completions, clock, recorder, profileStore,
                                                                [] { return Locale(QStringLiteral("pl")); }}};
    LanguageModelTranslationService translation{
        {.model = operations, .learnerLanguage = [] { return Locale(QStringLiteral("pl")); }}};
    // Loading builds the state in memory and saving completes at once without writing anything.
    ApplicationStateStore store{[]() -> QCoro::Task<ApplicationState> { co_return longConversation(); },
                                [](ApplicationState) -> QCoro::Task<void> { co_return; }};
    ConversationSessionServices services = sessionServices(
        store, {.replies = operations, .repair = operations, .splitter = operations, .detector = operations},
        [] { return Locale(QStringLiteral("pl")); });
    std::shared_ptr<ConversationSession> session;

    TurnBench()
    {
        // The store is loaded first, so the session is created over a store that already holds the
        // seeded turns.
        runCoroutine(store.load());
        session = std::make_shared<ConversationSession>(
            services, translation,
            ConversationSessionSetup{.tutor = testTutor(), .context = MainConversationContext{testTutor().id}});
    }

    // Sends one message and drives it to its end. Pending events run first; if the send is still
    // waiting, the clock is moved on by 2,000 ms so that waits on it can expire without real time
    // passing. The second check keeps the clock still once the send has finished. A failed send is
    // thrown and not caught here, so it cannot pass as a measured turn.
    void turn()
    {
        TaskProbe<void> sending(session->sendText(QStringLiteral("I go to the park yesterday.")));
        while (!sending.isDone()) {
            runPendingEvents();
            if (!sending.isDone())
                clock.advance(std::chrono::milliseconds(2000));
        }
        if (sending.failed())
            throw std::runtime_error(sending.failureText().toStdString());
    }
};

void BM_WholeTurnAt2000StoredTurns(benchmark::State& state)
{
    // One bench serves all iterations, so turns committed by earlier iterations remain in the
    // history of later ones. The fixed count of 200 bounds that growth, and the counter reports
    // the size after the last turn.
    TurnBench bench;
    for (auto _ : state)
        bench.turn();
    state.counters["stored_turns"] = double(bench.store.data()->conversationFor(testTutor().id).size());
}
BENCHMARK(BM_WholeTurnAt2000StoredTurns)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
} // namespace kelmora::test

int main(int argc, char** argv)
{
    // The prompt tables are loaded once the application object exists and before the first
    // benchmark runs, outside the timing.
    return kelmora::test::runBenchmarksInApplication(argc, argv, [] { kelmora::test::loadAppPromptTables(); });
}
