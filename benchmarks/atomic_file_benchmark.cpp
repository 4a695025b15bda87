// Cost of replacing a file whole through replaceFileAtomically, against a bare
// write + fsync + rename (with and without the folder's fsync) and against the same without any
// fsync (how much of it is the disk flush).
// Writes under the system's temporary folder ($TMPDIR, else /tmp). /tmp may be a RAM disk, where
// fsync costs nothing: point TMPDIR at a folder on the disk to measure.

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

// Points at a local of main(), which sets it before the benchmarks run; targetPath() and
// bareReplace() dereference it unchecked.
QTemporaryDir* benchmarkFolder = nullptr;

// The same path for all variants and sizes, so apart from the very first write, each replacement
// meets an existing file.
QString targetPath()
{
    return benchmarkFolder->filePath(QStringLiteral("application-data.json"));
}

QByteArray contentOf(const benchmark::State& state)
{
    return QByteArray(qsizetype(state.range(0)), 'k');
}

enum class Flush { none, file, fileAndFolder };

void bareReplace(const QByteArray& path, const QByteArray& bytes, Flush flush)
{
    const bool sync = flush != Flush::none;
    const QByteArray next = path + ".next";
    const int descriptor = ::open(next.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The order matters: the bytes are written and, if asked for, flushed before the rename puts
    // them under the final name. A short write counts as a failure too, and any failure ends the
    // process, so that no broken run is timed.
    if (descriptor < 0 || ::write(descriptor, bytes.constData(), std::size_t(bytes.size())) != bytes.size()
        || (sync && ::fsync(descriptor) != 0) || ::close(descriptor) != 0
        || std::rename(next.constData(), path.constData()) != 0)
        std::abort();
    // The rename changes the folder's entries, which the file's own fsync does not cover, hence a
    // second flush on the folder.
    if (flush == Flush::fileAndFolder) {
        const int folder
            = ::open(QFile::encodeName(benchmarkFolder->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
            std::abort();
    }
}

using ReplaceFunction = void (*)(const QString& path, const QByteArray& bytes);

void measureReplace(benchmark::State& state, ReplaceFunction replace)
{
    // Path and content are prepared outside the loop, so that only the replacement is timed.
    const QString path = targetPath();
    const QByteArray bytes = contentOf(state);
    for (auto _ : state)
        replace(path, bytes);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

struct Variant {
    const char* name;
    ReplaceFunction replace;
};

const Variant variants[] = {
    {"ReplaceFileAtomically",
     [](const QString& path, const QByteArray& bytes) { kelmora::replaceFileAtomically(path, bytes); }},
    {"ReplaceFileInBackground",
     [](const QString& path, const QByteArray& bytes) {
         // Blocks until the task has finished while running an event loop, so the measured time
         // includes handing the work over and getting the answer back.
         QCoro::waitFor(kelmora::replaceFileInBackground(path, bytes));
     }},
    {"BareWriteSyncRename",
     [](const QString& path, const QByteArray& bytes) { bareReplace(QFile::encodeName(path), bytes, Flush::file); }},
    {"BareWriteSyncRenameSyncFolder",
     [](const QString& path, const QByteArray& bytes) {
         bareReplace(QFile::encodeName(path), bytes, Flush::fileAndFolder);
     }},
    {"BareWriteRenameWithoutSync",
     [](const QString& path, const QByteArray& bytes) { bareReplace(QFile::encodeName(path), bytes, Flush::none); }},
};

constexpr std::int64_t oneMebibyte = 1 << 20;

} // namespace

// The application object comes first because waitFor() needs it for its event loop. The temporary
// folder lives until main() returns, which is after the last benchmark, and its destructor then
// removes it with the files in it.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/atomic-file-benchmark-XXXXXX"));
    if (!folder.isValid())
        return 1;
    benchmarkFolder = &folder;
    // Each variant runs with 1 MiB and 20 MiB. Real time is used because waiting for the disk or
    // for another thread hardly shows in this thread's CPU time.
    for (const Variant& variant : variants)
        benchmark::RegisterBenchmark(variant.name, measureReplace, variant.replace)
            ->Arg(oneMebibyte)
            ->Arg(20 * oneMebibyte)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
