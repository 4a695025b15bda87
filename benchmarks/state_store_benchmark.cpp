// What one commitTutorReply costs with a long history (12 tutors of 2,000 turns each, and the same
// 24,000 turns with one tutor): the UI thread's own time (CPU time of the thread from the call until
// the turn is on disk, so the time the worker spends encoding and writing is not in it), the time of
// the call itself, and the time until the new state is durable. A second benchmark sends 100 commits
// in a row and waits for the last; a third encodes the whole state, the largest part of a save. A
// bare write + fsync + rename of the same file's bytes is what a commit until durable compares with,
// and the first benchmark loads the file and reports the memory the load peaked at (run it alone,
// as it comes first, so the heap is fresh); the second reads a loaded history for the first time.
// Writes under the system's temporary folder ($TMPDIR, else /tmp). /tmp may be a RAM disk, where
// fsync costs nothing: point TMPDIR at a folder on the disk to measure.

#include "app/core/state/application_data_codec.h"
#include "app/core/state/application_data_file.h"
#include "app/core/state/application_state_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace kelmora::test {
namespace {

using namespace Qt::StringLiterals;

QTemporaryDir* benchmarkFolder = nullptr;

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
        .reply
        = u"That sounds like a lovely afternoon! I remember my own first visit to the market (%1): the smell "
          "of fresh bread, the noise, the colours. What did you buy there, and would you go back next week?"_s.arg(
              number),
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

ApplicationState longHistory(int tutorCount, int turnsPerTutor)
{
    ApplicationState::Values values;
    values.userConfiguration = UserConfiguration{.currentEnglishDialect = EnglishDialect::uk};
    qint64 number = 0;
    for (int tutor = 0; tutor < tutorCount; ++tutor) {
        TurnList turns;
        for (int turn = 0; turn < turnsPerTutor; ++turn) {
            ++number;
            turns.append(ConversationTurn{
                .id = u"turn-%1"_s.arg(number),
                .userMessage
                = u"Yesterday I goed to the market with my sister and we buyed some vegetables (%1)."_s.arg(number),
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

QString historyPath(int tutorCount, int turnsPerTutor)
{
    return benchmarkFolder->filePath(u"application-data-%1x%2.json"_s.arg(tutorCount).arg(turnsPerTutor));
}

void writeHistoryFile(const QString& path, int tutorCount, int turnsPerTutor)
{
    if (!QFileInfo::exists(path))
        QCoro::waitFor(saveApplicationData(path, longHistory(tutorCount, turnsPerTutor)));
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

// Resets the process's peak resident size to its current one.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Peak and steady memory of one load, above what the process held before it.
void loadApplicationDataMemory(benchmark::State& state)
{
    const QString path = historyPath(int(state.range(0)), int(state.range(1)));
    writeHistoryFile(path, int(state.range(0)), int(state.range(1)));
    double peak = 0;
    double steady = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = statusMegabytes("VmRSS");
        resetPeakMemory();
        const ApplicationState loaded = QCoro::waitFor(loadApplicationData(path));
        steady = statusMegabytes("VmRSS") - before;
        peak = statusMegabytes("VmHWM") - before;
        benchmark::DoNotOptimize(loaded.completedTurnCount());
    }
    state.counters["data_file_mb"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["peak_mb"] = peak;
    state.counters["steady_mb"] = steady;
}

// The first read of every turn of a history just loaded (the file's conversations are held packed
// until read): what showing a long conversation for the first time after a start adds, on the
// thread that reads it.
void firstReadOfALoadedHistory(benchmark::State& state)
{
    const QString path = historyPath(int(state.range(0)), int(state.range(1)));
    writeHistoryFile(path, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const ApplicationState loaded = QCoro::waitFor(loadApplicationData(path));
        const double start = wallSeconds();
        qsizetype units = 0;
        for (const auto& [tutor, turns] : loaded.conversations()) {
            for (const ConversationTurn& turn : turns)
                units += turn.userMessage.size() + turn.tutorReply.reply.size();
        }
        benchmark::DoNotOptimize(units);
        state.SetIterationTime(wallSeconds() - start);
    }
}

// A store on a data file that holds the history; one per history shape, made once. The file's
// size goes into the benchmark's counters.
ApplicationStateStore& storeWith(benchmark::State& state)
{
    const int tutorCount = int(state.range(0));
    const int turnsPerTutor = int(state.range(1));
    const QString path = historyPath(tutorCount, turnsPerTutor);
    static std::map<QString, std::unique_ptr<ApplicationStateStore>> stores;
    auto& store = stores[path];
    if (!store) {
        writeHistoryFile(path, tutorCount, turnsPerTutor);
        store = ApplicationStateStore::fromFile(path, true);
        QCoro::waitFor(store->load());
    }
    state.counters["data_file_mb"] = double(QFileInfo(path).size()) / 1e6;
    return *store;
}

QCoro::Task<ConversationTurn> commitOne(ApplicationStateStore& store, int tutorCount, qint64 round)
{
    return store.commitTutorReply(
        {.tutorId = tutorId(int(round % tutorCount)),
         .learnerMessage = u"I would like to tell you about my weekend."_s,
         .inputChannel = LearnerInputChannel::speech,
         .reply = replyFor(round),
         .usage = ModelUsage{.cacheMissTokens = 900, .completionTokens = 120, .costUsd = 0.0004},
         .historyWindowStart = 40,
         .sentHistoryTurns = 20,
         .lastRequestInputTokens = 5200,
         .lastRequestInputChars = 21000});
}

void commitTutorReply(benchmark::State& state)
{
    const int tutorCount = int(state.range(0));
    ApplicationStateStore& store = storeWith(state);
    double callSeconds = 0;
    double uiSeconds = 0;
    qint64 round = 0;
    for (auto _ : state) {
        const double wallStart = wallSeconds();
        const double threadStart = threadSeconds();
        QCoro::Task<ConversationTurn> committing = commitOne(store, tutorCount, ++round);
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
    const int tutorCount = int(state.range(0));
    ApplicationStateStore& store = storeWith(state);
    double uiSeconds = 0;
    qint64 round = 0;
    for (auto _ : state) {
        const double wallStart = wallSeconds();
        const double threadStart = threadSeconds();
        std::vector<QCoro::Task<ConversationTurn>> commits;
        for (int commit = 0; commit < 100; ++commit)
            commits.push_back(commitOne(store, tutorCount, ++round));
        for (auto& commit : commits)
            QCoro::waitFor(commit);
        uiSeconds += threadSeconds() - threadStart;
        state.SetIterationTime(wallSeconds() - wallStart);
    }
    state.counters["ui_thread_ms_per_commit"]
        = benchmark::Counter(uiSeconds * 1e3 / 100, benchmark::Counter::kAvgIterations);
}

// What a commit's save is compared with: the store's file as it is now, written with no encoding.
void bareWriteSyncRename(benchmark::State& state)
{
    const QString path = historyPath(int(state.range(0)), int(state.range(1)));
    storeWith(state);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = file.readAll();
    const QByteArray target = QFile::encodeName(path + u".bare"_s);
    const QByteArray next = target + ".next";
    for (auto _ : state) {
        const int descriptor = ::open(next.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (descriptor < 0 || ::write(descriptor, bytes.constData(), std::size_t(bytes.size())) != bytes.size()
            || ::fsync(descriptor) != 0 || ::close(descriptor) != 0
            || std::rename(next.constData(), target.constData()) != 0)
            std::abort();
    }
}

void encodeApplicationData(benchmark::State& state)
{
    const ApplicationState history = *storeWith(state).data();
    for (auto _ : state)
        benchmark::DoNotOptimize(applicationDataBytes(history));
}

} // namespace
} // namespace kelmora::test

int main(int argc, char** argv)
{
    using namespace kelmora;
    using namespace kelmora::test;
    QCoreApplication application(argc, argv);
    QTemporaryDir folder(QDir::tempPath() + u"/state-store-benchmark-XXXXXX"_s);
    if (!folder.isValid())
        return 1;
    benchmarkFolder = &folder;
    benchmark::RegisterBenchmark("LoadApplicationDataMemory", loadApplicationDataMemory)
        ->Args({12, 2000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("FirstReadOfALoadedHistory", firstReadOfALoadedHistory)
        ->Args({12, 2000})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("CommitTutorReply", commitTutorReply)
        ->Args({12, 2000})
        ->Args({1, 24000})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(50);
    benchmark::RegisterBenchmark("BareWriteSyncRename", bareWriteSyncRename)
        ->Args({12, 2000})
        ->Args({1, 24000})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("HundredCommitsInARow", hundredCommitsInARow)
        ->Args({12, 2000})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("EncodeApplicationData", encodeApplicationData)
        ->Args({12, 2000})
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
