// The program's start, offscreen, each run paired with a bare Qt window (benchmarks/bare_window) in
// the same round: from starting the process to the first frame of the destination the start opens
// on (kelmora.startup "first frame painted"), and the resident memory then. Aims: ratio_to_bare at
// most 2 warm at every data size; rss_mb under 60 without a data file, under 100 with 12 tutors of
// 2,000 turns and a conversation open, and at 24,000 turns no more than the data file above the
// figure without one. The files are what the program itself writes (stored_history.h), with the
// voices this machine has, so that a start that returns to a conversation really opens it; the
// counter opens_on_expected is 1 when the first frame showed the destination it should.
#include "app/core/state/application_data_writer.h"
#include "benchmarks/benchmark_main.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/startup_log.h"
#include "tests/support/stored_history.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace kelmora::test {
namespace {

// Resident memory of a running process in megabytes, from /proc.
double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Arguments of the benchmark: no file; 12 × 2,000 opening on the entry screens; the same opening on
// a conversation; one conversation of 24,000 turns opening on it.
struct StartCase {
    StoredHistory history;
    const char* opensOn;
};
const StartCase cases[] = {{{}, "uiLanguage"},
                           {{12, 2'000, false}, "welcome"},
                           {{12, 2'000, true}, "conversation"},
                           {{1, 24'000, true}, "conversation"}};

// A home of the program's own holding the data file (none without turns), reused by every start.
class ProgramHome {
public:
    explicit ProgramHome(const StoredHistory& history)
    {
        const QString data = folder_.filePath(QStringLiteral("data/Kelmora"));
        QDir().mkpath(data);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment_.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelmora.startup.debug=true"));
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath(QStringLiteral("data")));
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
        if (history.tutors == 0)
            return;
        file_ = data + QStringLiteral("/application-data.json");
        bytes_ = applicationDataBytes(storedHistoryState(history));
        restore();
    }

    // The file as it was before the start (a start that returns to a conversation rewrites it).
    void restore() const
    {
        if (file_.isEmpty())
            return;
        QFile file(file_);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size())
            throw std::runtime_error("the data file could not be written");
    }

    const QProcessEnvironment& environment() const { return environment_; }
    qint64 dataFileBytes() const { return bytes_.size(); }

private:
    QTemporaryDir folder_;
    QProcessEnvironment environment_;
    QString file_;
    QByteArray bytes_;
};

struct StartMeasure {
    double seconds = 0;
    double residentMegabytes = 0;
    // The destination shown last before the first painted frame (none for the bare window).
    QByteArray destination;
};

// Starts the program, waits for its first painted frame and ends it.
StartMeasure measureStart(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer elapsed;
    elapsed.start();
    process.start(program, {});
    QByteArray output;
    while (!output.contains(firstFramePaintedLine)) {
        if (!process.waitForReadyRead(30'000)) {
            process.kill();
            process.waitForFinished(10'000);
            throw std::runtime_error("the program did not paint its first frame: " + output.toStdString());
        }
        output += process.readAllStandardError();
    }
    const StartMeasure measure{double(elapsed.nsecsElapsed()) / 1e9, residentMegabytes(process.processId()),
                               destinationOfFirstFrame(output)};
    process.kill();
    process.waitForFinished(10'000);
    return measure;
}

void BM_StartToFirstFrame(benchmark::State& state)
{
    const StartCase& start = cases[state.range(0)];
    const StoredHistory& history = start.history;
    ProgramHome home(history);
    bool opensOnExpected = true;
    StartMeasure program;
    StartMeasure bare;
    try {
        for (auto _ : state) {
            home.restore();
            const StartMeasure run = measureStart(QStringLiteral(KELMORA_PROGRAM_PATH), home.environment());
            const StartMeasure window = measureStart(QStringLiteral(KELMORA_BARE_WINDOW_PATH), home.environment());
            state.SetIterationTime(run.seconds);
            program.seconds += run.seconds;
            bare.seconds += window.seconds;
            program.residentMegabytes = run.residentMegabytes;
            opensOnExpected = opensOnExpected && run.destination == start.opensOn;
            bare.residentMegabytes = window.residentMegabytes;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["ratio_to_bare"] = program.seconds / bare.seconds;
    state.counters["bare_ms"] = bare.seconds * 1000.0 / double(state.iterations());
    state.counters["rss_mb"] = program.residentMegabytes;
    state.counters["bare_rss_mb"] = bare.residentMegabytes;
    state.counters["data_file_mb"] = double(home.dataFileBytes()) / (1024.0 * 1024.0);
    state.counters["stored_turns"] = double(history.tutors) * history.turnsEach;
    state.counters["opens_on_expected"] = opensOnExpected ? 1 : 0;
}
BENCHMARK(BM_StartToFirstFrame)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
} // namespace kelmora::test

int main(int argc, char** argv)
{
    return kelmora::test::runBenchmarksInApplication(argc, argv, [] { kelmora::test::loadAppSharedEnglishTexts(); });
}
