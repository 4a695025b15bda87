// Cost of the application data file for a long-used app: 12 tutors with 2,000 turns each, every
// turn with a reply, a correction, a translation and a dialect note. Measures encoding, decoding,
// the whole save (encoding included) and the atomic replacement alone, against a bare
// write + fsync + rename of the same bytes; the counter "file_bytes" is the file's size.
// Writes under the system's temporary folder ($TMPDIR, else /tmp). /tmp may be a RAM disk, where
// fsync costs nothing: point TMPDIR at a folder on the disk to measure.

#include "app/core/state/application_data_codec.h"
#include "app/core/state/application_data_file.h"
#include "base/atomic_file.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace kelmora;

// Encodes, decodes and saves one large made-up application state and times each step. The state
// and its encoded bytes are built on first use and kept in function-local statics, so the measures
// work on the same data. The pure encoding and decoding measures stay in memory. The three writing
// measures replace the same file in a temporary folder that main creates and hands over through a
// pointer, so main has to set that pointer before it runs the benchmarks.
constexpr int tutorCount = 12;
constexpr int turnsPerTutor = 2000;

// Points at the QTemporaryDir on main's stack and does not own it. It is null until main sets it,
// and dataFilePath() dereferences it unchecked, so no path may be asked for earlier.
QTemporaryDir* benchmarkFolder = nullptr;

QString dataFilePath()
{
    return benchmarkFolder->filePath(QStringLiteral("application-data.json"));
}

// The number goes into the id, the user's message, the reply and the translation, so these texts
// differ from turn to turn: number 7 gives the id "turn-7" and "(7)" near the end of each text.
// The remaining fields are the same in every turn.
ConversationTurn exchange(qint64 number)
{
    const QString n = QString::number(number);
    return ConversationTurn{
        .id = QStringLiteral("turn-") + n,
        .userMessage = QStringLiteral("Yesterday I have went to the market with my sister and we buyed some apples, "
                                      "then we was walking home in the rain for a long time (%1).").arg(n),
        .tutorReply = TutorReply{
            .reply = QStringLiteral("That sounds like a lovely afternoon, even with the rain. Markets in autumn are full "
                                    "of colour and smells. What kind of apples did you choose, and what are you going to "
                                    "make with them? My grandmother always baked a pie on rainy days (%1).").arg(n),
            .learnerTranslations = {{QStringLiteral("pl"),
                                     QStringLiteral("To brzmi jak cudowne popołudnie, nawet w deszczu. Jesienne targi są "
                                                    "pełne kolorów i zapachów. Jakie jabłka wybraliście i co z nich "
                                                    "zrobicie? Moja babcia zawsze piekła szarlotkę w deszczowe dni (%1).").arg(n)}},
            .correctionKind = CorrectionKind::grammar,
            .correctionEnglishForm = QStringLiteral("Yesterday I went to the market with my sister and we bought some "
                                                    "apples, then we were walking home in the rain for a long time."),
            .correctionExplanation = QStringLiteral("Po „yesterday” używamy czasu Past Simple: „went”, „bought”; "
                                                    "„we” łączy się z „were”, nie z „was”."),
            .dialectDifferences = {DialectDifference{
                .americanEnglishForm = QStringLiteral("fall"),
                .britishEnglishForm = QStringLiteral("autumn"),
                .kind = DialectDifferenceKind::word,
                .meaningSentence = QStringLiteral("Markets in autumn are full of apples."),
                .englishExplanation = QStringLiteral("Americans usually say fall, while British speakers say autumn."),
            }},
            .topicNotes = TopicNotes{.mainMatter = QStringLiteral("A rainy trip to the market"),
                                     .earlierTopics = {QStringLiteral("family"), QStringLiteral("baking")}},
            .move = QStringLiteral("ask_detail"),
            .errorScan = QStringList{QStringLiteral("have went|past tense"), QStringLiteral("buyed|irregular verb")},
            .learnerGoal = LearnerGoal::chat,
        },
    };
}

ApplicationState longUsedState()
{
    OrderedMap<TurnList> conversations;
    OrderedMap<ConversationLedger> ledgers;
    // Runs on across the tutors instead of starting again, so turn ids are unique in the whole
    // state: tutor-0 gets 1 to 2000, tutor-1 gets 2001 to 4000, and the last value is 24000.
    qint64 number = 0;
    for (int tutor = 0; tutor < tutorCount; ++tutor) {
        TurnList turns;
        for (int i = 0; i < turnsPerTutor; ++i)
            turns.append(exchange(++number));
        // One id is the key in both maps, which ties each conversation to its ledger.
        const QString id = QStringLiteral("tutor-%1").arg(tutor);
        conversations.insertOrAssign(id, std::move(turns));
        // The window start of 1980 lies 20 turns before the end of a 2,000-turn conversation. It
        // is a literal and does not follow turnsPerTutor.
        ledgers.insertOrAssign(
            id,
            ConversationLedger(ConversationLedger::Values{
                .historyWindowStart = 1980, .usageTotal = ModelUsage{12000000, 3400000, 900000, 4.2173, 3}}));
    }
    // After the loops the running number equals the count of turns made, so it also serves as the
    // completed turn count.
    return ApplicationState::empty().copyWith({.conversations = std::move(conversations),
                                               .conversationLedgers = std::move(ledgers),
                                               .completedTurnCount = number});
}

const ApplicationState& benchmarkState()
{
    // Built by the first call only; later calls return the same object, and the reference stays
    // valid until the process ends.
    static const ApplicationState state = longUsedState();
    return state;
}

const QByteArray& benchmarkBytes()
{
    static const QByteArray bytes = applicationDataBytes(benchmarkState());
    return bytes;
}

// Call this after the timing loop, when state.iterations() holds the full count. Ten iterations
// over 40,000,000 bytes report 400,000,000 processed bytes, from which the library derives the
// throughput.
void reportFileSize(benchmark::State& state)
{
    state.counters["file_bytes"] = double(benchmarkBytes().size());
    state.SetBytesProcessed(state.iterations() * benchmarkBytes().size());
}

void Encode(benchmark::State& state)
{
    // DoNotOptimize uses the result, so the compiler cannot drop an encoding whose bytes nobody
    // reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(applicationDataBytes(benchmarkState()));
    reportFileSize(state);
}

void Decode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeApplicationData(benchmarkBytes()));
    reportFileSize(state);
}

// What a start's first destination waits for: all but the conversations' turns, which are held as
// their text in the file.
void DecodeFirstStage(benchmark::State& state)
{
    // The held turns are never run here, so their check stays out of the figure; CheckHeldTurns
    // times it separately.
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeApplicationDataStaged(benchmarkBytes()));
    reportFileSize(state);
}

// What runs beside the first screens after it: the held turns checked.
void CheckHeldTurns(benchmark::State& state)
{
    for (auto _ : state) {
        // Each pass needs freshly staged data so that run() starts from unchecked turns. Decoding
        // it happens with the clock stopped, which leaves run() as the work being measured.
        state.PauseTiming();
        const StagedApplicationData staged = decodeApplicationDataStaged(benchmarkBytes());
        state.ResumeTiming();
        staged.heldTurns->run();
    }
    reportFileSize(state);
}

// What the store's commit waits for: encoding and the atomic replacement, off the UI thread.
void Save(benchmark::State& state)
{
    // waitFor spins an event loop until the coroutine ends, so it needs the application object
    // from main. The time includes the wait for the work done on another thread.
    for (auto _ : state)
        QCoro::waitFor(saveApplicationData(dataFilePath(), benchmarkState()));
    reportFileSize(state);
}

// Writes the same content as Save but starts from bytes that are already encoded, so the gap
// between the two is roughly the cost of encoding.
void ReplaceEncodedBytes(benchmark::State& state)
{
    for (auto _ : state)
        replaceFileAtomically(dataFilePath(), benchmarkBytes());
    reportFileSize(state);
}

void BareWriteSyncRename(benchmark::State& state)
{
    // The POSIX calls take the path in the file system's 8-bit encoding, not as a QString.
    const QByteArray path = QFile::encodeName(dataFilePath());
    // The new file sits beside its target, so the rename stays within one file system and replaces
    // the old file in a single step.
    const QByteArray next = path + ".next";
    // Fetched before the loop, so that building and encoding the state cannot fall into a timed
    // pass.
    const QByteArray& bytes = benchmarkBytes();
    for (auto _ : state) {
        // The rename at the end of each pass takes the ".next" name away, so the next pass creates
        // the file anew.
        const int descriptor = ::open(next.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // The chain stops at the first step that fails, and a short write counts as a failure
        // because the result is compared with the full size. The fsync comes before the rename so
        // that the final name does not point at content still waiting to reach the disk. Any
        // failure aborts the process, since a time for an incomplete save would mean nothing.
        if (descriptor < 0 || ::write(descriptor, bytes.constData(), std::size_t(bytes.size())) != bytes.size()
            || ::fsync(descriptor) != 0 || ::close(descriptor) != 0
            || std::rename(next.constData(), path.constData()) != 0)
            std::abort();
    }
    reportFileSize(state);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The Xs are replaced with random characters. The folder and the files in it are removed when
    // main returns.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/data-file-benchmark-XXXXXX"));
    if (!folder.isValid())
        return 1;
    benchmarkFolder = &folder;
    using Measure = void (*)(benchmark::State&);
    // The benchmarks are registered in this order under these names, which is what a filter on the
    // command line matches against.
    const std::pair<const char*, Measure> measures[] = {{"Encode", Encode},
                                                        {"Decode", Decode},
                                                        {"DecodeFirstStage", DecodeFirstStage},
                                                        {"CheckHeldTurns", CheckHeldTurns},
                                                        {"Save", Save},
                                                        {"ReplaceEncodedBytes", ReplaceEncodedBytes},
                                                        {"BareWriteSyncRename", BareWriteSyncRename}};
    // Wall-clock time is needed because waiting for fsync or for another thread uses hardly any
    // CPU time on this one.
    for (const auto& [name, measure] : measures)
        benchmark::RegisterBenchmark(name, measure)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
