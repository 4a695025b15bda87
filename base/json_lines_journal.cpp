#include "base/json_lines_journal.h"

#include "base/detached_task.h"
#include "base/file_work_queue.h"
#include "base/posix_file.h"

#include <QFileInfo>
#include <QSet>

#include <fcntl.h>

#include <memory>
#include <optional>

namespace kelmora {

namespace {

enum class AppendOutcome { written, skipped };

// Never follows a link nor writes into a folder, device or pipe planted in the journal's place:
// the line would land outside the application's folder, or the open would hang on a pipe.
constexpr int journalOpenFlags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK;

AppendOutcome appendLine(const QString& path, const QByteArray& line, JsonLinesJournal::MissingFolder missingFolder)
{
    if (missingFolder == JsonLinesJournal::MissingFolder::create)
        createFolder(QFileInfo(path).absolutePath());
    std::optional<PosixFile> file;
    try {
        file.emplace(path, journalOpenFlags);
    } catch (const FileError&) {
        if (holdsOtherThanARegularFile(path))
            return AppendOutcome::skipped;
        throw;
    }
    if (!file->isRegularFile())
        return AppendOutcome::skipped;
    // Appends to this file are serialised, so its size is where this line starts.
    const qint64 lineStart = file->size();
    try {
        file->writeAll(line);
        file->close();
    } catch (const FileError&) {
        try {
            file->truncate(lineStart);
        } catch (const FileError&) {
            // The append's own failure is the one to report.
        }
        throw;
    }
    return AppendOutcome::written;
}

// Each journal path whose misplaced file was reported; the UI thread's alone.
QSet<QString>& reportedMisplacedFiles()
{
    static QSet<QString> paths;
    return paths;
}

// Tells the error sink once per path that its entries are skipped; a journal that cannot be
// written must not flood the sink, which may itself write to a journal.
void reportSkippedEntry(const QString& path)
{
    if (reportedMisplacedFiles().contains(path))
        return;
    reportedMisplacedFiles().insert(path);
    reportDetachedError(std::make_exception_ptr(FileError({
                            .code = QStringLiteral("file_not_regular"),
                            .path = path,
                            .osMessage = QStringLiteral("not a regular file; journal entries are skipped"),
                        })),
                        QStringLiteral("json_lines_journal.append"));
}

QCoro::Task<void> appendBytes(QString path, QByteArray bytes, JsonLinesJournal::MissingFolder missingFolder)
{
    const auto outcome = std::make_shared<AppendOutcome>(AppendOutcome::written);
    // Named before the co_await (GCC 12, see docs/architecture.md).
    std::function<void()> work = [path, bytes = std::move(bytes), missingFolder, outcome] {
        *outcome = appendLine(path, bytes, missingFolder);
    };
    co_await runFileWork(path, std::move(work));
    if (*outcome == AppendOutcome::skipped)
        reportSkippedEntry(path);
}

} // namespace

JsonLinesJournal::JsonLinesJournal(QString path)
    : path_(std::move(path))
{
}

QCoro::Task<void> JsonLinesJournal::append(const json::Json& record, MissingFolder missingFolder)
{
    QByteArray line = json::encode(record);
    line.append('\n');
    auto appending = appendBytes(path_, std::move(line), missingFolder);
    co_await std::move(appending);
}

QCoro::Task<void> JsonLinesJournal::createFile()
{
    return appendBytes(path_, {}, MissingFolder::create);
}

} // namespace kelmora
