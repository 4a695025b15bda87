// The program's cold start with a 20 MB data file, offscreen: from starting the process to the
// first frame painted after the data has loaded (aim: under 400 ms), and its resident memory then
// (aim: under 80 MB, the counter rss_mb). Without a data file for comparison.
#include "benchmarks/benchmark_main.h"
#include "tests/support/generated_data_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace kelmora {
namespace {

constexpr int turnsOfTwentyMegabytes = 24'400;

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

// A home of the program's own holding a data file of that many turns (none for 0), reused by
// every start.
class ProgramHome {
public:
    explicit ProgramHome(int turns)
    {
        const QString data = folder_.filePath(QStringLiteral("data/Kelmora"));
        QDir().mkpath(data);
        if (turns > 0) {
            QFile file(data + QStringLiteral("/application-data.json"));
            if (!file.open(QIODevice::WriteOnly) || file.write(dataFileWithTurns(turns)) < 0)
                throw std::runtime_error("the data file could not be written");
            bytes_ = file.size();
        }
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment_.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelmora.startup.debug=true"));
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), folder_.filePath(QStringLiteral("data")));
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
    }

    const QProcessEnvironment& environment() const { return environment_; }
    qint64 dataFileBytes() const { return bytes_; }

private:
    QTemporaryDir folder_;
    QProcessEnvironment environment_;
    qint64 bytes_ = 0;
};

void BM_ColdStartToFirstPaintedFrame(benchmark::State& state)
{
    ProgramHome home(int(state.range(0)));
    double rss = 0;
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(home.environment());
        program.setReadChannel(QProcess::StandardError);
        QElapsedTimer elapsed;
        elapsed.start();
        program.start(QStringLiteral(KELMORA_PROGRAM_PATH), {});
        QByteArray output;
        while (!output.contains("kelmora.startup: first frame painted")) {
            if (!program.waitForReadyRead(30'000)) {
                state.SkipWithError("the program did not paint its first frame");
                program.kill();
                program.waitForFinished(10'000);
                return;
            }
            output += program.readAllStandardError();
        }
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        rss = residentMegabytes(program.processId());
        program.kill();
        program.waitForFinished(10'000);
    }
    state.counters["rss_mb"] = rss;
    state.counters["data_file_mb"] = double(home.dataFileBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ColdStartToFirstPaintedFrame)
    ->Arg(0)
    ->Arg(turnsOfTwentyMegabytes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
} // namespace kelmora

int main(int argc, char** argv)
{
    return kelmora::runBenchmarksInApplication(argc, argv);
}
