// What one commitTutorReply costs with a long history (12 tutors of 2,000 turns each): the UI
// thread's own time (CPU time of the thread from the call until the turn is on disk, so the time
// the worker spends encoding and writing is not in it), the time of the call itself, and the time
// until the new state is durable. A second benchmark sends 100 commits in a row and waits for the
// last.
// Writes under KELMORA_BENCHMARK_DIR, else under the working folder: /tmp may be a RAM disk,
// where fsync costs nothing.

#include "app/core/application_data_codec.h"
#include "app/core/application_data_file.h"
#include "app/core/application_state_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace kelmora {
namespace {

using namespace Qt::StringLiterals;

constexpr int tutorCount = 12;
constexpr int turnsPerTutor = 2000;

ApplicationStateStore* store = nullptr;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString tutorId(int index)
{
    return u"tutor-%1"_s.arg(index + 1);
}

// A reply as the model writes them: a few sentences, sometimes a correction, always topic notes.
TutorReply replyFor(qint64 number)
{
    TutorReply reply{
        .reply = u"That sounds like a lovely afternoon! I remember my own first visit to the market (%1): the smell "
                 "of fresh bread, the noise, the colours. What did you buy there, and would you go back next week?"_s
                     .arg(number),
        .topicNotes = TopicNotes{.mainMatter = u"A visit to the weekend market"_s,
                                 .explored = u"what the learner bought and who they met"_s,
                                 .earlierTopics = {u"work"_s, u"family dinner"_s},
                                 .usedStories = {u"the lost umbrella"_s}},
        .move = u"ask_follow_up"_s,
        .errorScan = QStringList{u"I goed|verb form"_s},
        .learnerGoal = LearnerGoal::chat,
        .goalEvidence = u"The learner tells a story"_s,
        .topicChanged = false,
    };
    if (number % 3 == 0) {
        reply.correctionKind = CorrectionKind::grammar;
        reply.correctionEnglishForm = u"I went to the market yesterday."_s;
        reply.correctionExplanation = u"Czasownik go ma nieregularną formę przeszłą: went."_s;
    }
    if (number % 4 == 0)
        reply.learnerTranslations.insertOrAssign(u"pl"_s, u"Brzmi jak cudowne popołudnie! Co tam kupiłeś?"_s);
    return reply;
}

ApplicationState longHistory()
{
    ApplicationState::Values values;
    values.userConfiguration = UserConfiguration{.currentEnglishDialect = EnglishDialect::uk};
    qint64 number = 0;
    for (int tutor = 0; tutor < tutorCount; ++tutor) {
        TurnList turns;
        turns.reserve(turnsPerTutor);
        for (int turn = 0; turn < turnsPerTutor; ++turn) {
            ++number;
            turns.append(ConversationTurn{
                .id = u"turn-%1"_s.arg(number),
                .userMessage = u"Yesterday I goed to the market with my sister and we buyed some vegetables (%1)."_s.arg(number),
                .tutorReply = replyFor(number),
            });
        }
        values.conversations.insertOrAssign(tutorId(tutor), std::move(turns));
        values.conversationLedgers.insertOrAssign(tutorId(tutor), ConversationLedger::newFor({}));
        values.greetingIndexes.insertOrAssign(tutorId(tutor), 1);
    }
    values.completedTurnCount = number;
    return ApplicationState(std::move(values));
}

QCoro::Task<ConversationTurn> commitOne(qint64 round)
{
    return store->commitTutorReply(tutorId(int(round % tutorCount)), u"I would like to tell you about my weekend."_s,
                                   LearnerInputChannel::speech, replyFor(round), ModelUsage{.cacheMissTokens = 900,
                                   .completionTokens = 120, .costUsd = 0.0004}, 40, 20, 5200, 21000);
}

void commitTutorReply(benchmark::State& state)
{
    double callSeconds = 0;
    double uiSeconds = 0;
    qint64 round = 0;
    for (auto _ : state) {
        const double wallStart = wallSeconds();
        const double threadStart = threadSeconds();
        QCoro::Task<ConversationTurn> committing = commitOne(++round);
        callSeconds += threadSeconds() - threadStart;
        QCoro::waitFor(committing);
        uiSeconds += threadSeconds() - threadStart;
        state.SetIterationTime(wallSeconds() - wallStart);
    }
    state.counters["call_ms"] = benchmark::Counter(callSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ui_thread_ms"] = benchmark::Counter(uiSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void hundredCommitsInARow(benchmark::State& state)
{
    double uiSeconds = 0;
    qint64 round = 0;
    for (auto _ : state) {
        const double wallStart = wallSeconds();
        const double threadStart = threadSeconds();
        std::vector<QCoro::Task<ConversationTurn>> commits;
        for (int commit = 0; commit < 100; ++commit)
            commits.push_back(commitOne(++round));
        for (auto& commit : commits)
            QCoro::waitFor(commit);
        uiSeconds += threadSeconds() - threadStart;
        state.SetIterationTime(wallSeconds() - wallStart);
    }
    state.counters["ui_thread_ms_per_commit"] =
        benchmark::Counter(uiSeconds * 1e3 / 100, benchmark::Counter::kAvgIterations);
}

// The part of a save that is the encoding, for comparison.
void encodeLongHistory(benchmark::State& state)
{
    const ApplicationState history = *store->data();
    for (auto _ : state)
        benchmark::DoNotOptimize(applicationDataBytes(history));
}

} // namespace
} // namespace kelmora

int main(int argc, char** argv)
{
    using namespace kelmora;
    QCoreApplication application(argc, argv);
    const QString base = qEnvironmentVariableIsSet("KELMORA_BENCHMARK_DIR") ? qEnvironmentVariable("KELMORA_BENCHMARK_DIR")
                                                                            : QDir::currentPath();
    QTemporaryDir folder(base + u"/state-store-benchmark-XXXXXX"_s);
    if (!folder.isValid())
        return 1;
    const QString path = folder.filePath(u"application-data.json"_s);
    QCoro::waitFor(saveApplicationData(path, longHistory()));
    const auto loaded = ApplicationStateStore::fromFile(path, true);
    QCoro::waitFor(loaded->load());
    store = loaded.get();

    benchmark::AddCustomContext("data_file_bytes", std::to_string(QFileInfo(path).size()));
    benchmark::RegisterBenchmark("EncodeApplicationData/24000Turns", encodeLongHistory)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CommitTutorReply/24000Turns", commitTutorReply)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(50);
    benchmark::RegisterBenchmark("HundredCommitsInARow/24000Turns", hundredCommitsInARow)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
