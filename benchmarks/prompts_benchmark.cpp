// Cost of the tutor-reply request of a main conversation with 2,000 stored turns: building its
// message list once, and a whole send's preparation (window start from the stored one, the
// budget probe, the list to send). The turns carry replies with topic notes, goals and
// corrections, as persona replies do.

#include "app/conversation/prompts/history_window.h"
#include "app/conversation/prompts/tutor_reply_messages.h"
#include "app/texts/tutor_catalog.h"
#include "benchmarks/benchmark_main.h"
#include "tests/support/prompt_tables_loaded.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace kelmora;

constexpr int storedTurnCount = 2000;

TurnList storedTurns()
{
    TurnList turns;
    for (int i = 1; i <= storedTurnCount; ++i) {
        ConversationTurn turn;
        turn.id = u"turn-"_s + QString::number(i);
        turn.userMessage
            = u"Yesterday I go with my sister to the market and we buy many fresh vegetables for the week."_s;
        TutorReply& reply = turn.tutorReply;
        reply.reply
            = u"A market on a Saturday morning is a small festival of its own.\n\nWhat did you cook with them?"_s;
        reply.learnerGoal = LearnerGoal::chat;
        reply.goalEvidence = u"shares a small event"_s;
        reply.topicChanged = false;
        reply.topicNotes = TopicNotes{u"the weekend market; wants to chat"_s,
                                      u"food: vegetables for the week; people: the sister came along"_s,
                                      {u"work"_s},
                                      {u"the flood"_s}};
        reply.move = u"react and ask about cooking"_s;
        reply.errorScan = QStringList{u"I go | minor"_s};
        reply.correctionKind = CorrectionKind::grammar;
        reply.correctionEnglishForm = u"Yesterday I went with my sister"_s;
        reply.correctionExplanation = u"Zamiast 'I go' mówimy 'I went', bo mówimy o przeszłości."_s;
        turns.append(turn);
    }
    return turns;
}

TutorReplyRequest requestWith(TurnList turns, qint64 windowStart)
{
    TutorReplyRequest request;
    request.tutor = tutorCatalog().first();
    request.userProfile = {u"Ann"_s, EnglishLevel::intermediate};
    request.learnerText = u"We made soup and a big salad, and my sister burned the bread."_s;
    request.promptContext = MainConversationPromptContext{.preConversationActivity = std::nullopt,
                                                          .historyTurns = std::move(turns),
                                                          .historyWindowStart = windowStart,
                                                          .greeting = {}};
    return request;
}

// One build of the list, with the newest 15 turns in the window.
void tutorReplyMessagesOf2000Turns(benchmark::State& state)
{
    const TutorReplyRequest request = requestWith(storedTurns(), storedTurnCount - 15);
    const std::optional<Locale> language = Locale(u"pl"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildTutorReplyMessages(request, language).messages.size());
}
BENCHMARK(tutorReplyMessagesOf2000Turns)->Unit(benchmark::kMillisecond);

// Window start, budget probe and the list to send, as one send does them.
void tutorReplySendPreparationOf2000Turns(benchmark::State& state)
{
    const TurnList turns = storedTurns();
    TutorReplyRequest request = requestWith(turns, 0);
    const std::optional<Locale> language = Locale(u"pl"_s);
    auto& context = std::get<MainConversationPromptContext>(request.promptContext);
    const auto fits = [&](qint64 start) {
        context.historyWindowStart = start;
        return HistoryWindow::fitsBudget(measureTutorReplyRequest(request, language));
    };
    for (auto _ : state) {
        context.historyWindowStart = HistoryWindow::mainConversationStart(turns, storedTurnCount - 15, true, 4.4, fits);
        benchmark::DoNotOptimize(buildTutorReplyMessages(request, language).messages.size());
    }
}
BENCHMARK(tutorReplySendPreparationOf2000Turns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kelmora::test::runBenchmarksInApplication(argc, argv, [] { kelmora::test::loadAppPromptTables(); });
}
