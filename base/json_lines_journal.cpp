#include "base/json_lines_journal.h"

#include "base/file_work_queue.h"
#include "base/posix_file.h"

#include <QFileInfo>

#include <fcntl.h>

namespace kelmora {

namespace {

void appendLine(const QString& path, const QByteArray& line, JsonLinesJournal::MissingFolder missingFolder)
{
    if (missingFolder == JsonLinesJournal::MissingFolder::create)
        createFolder(QFileInfo(path).absolutePath());
    PosixFile file(path, O_WRONLY | O_CREAT | O_APPEND);
    // Appends to this file are serialised, so its size is where this line starts.
    const qint64 lineStart = file.size();
    try {
        file.writeAll(line);
        file.close();
    } catch (const FileError&) {
        try {
            file.truncate(lineStart);
        } catch (const FileError&) {
            // The append's own failure is the one to report.
        }
        throw;
    }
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
    // Named before the co_await (GCC 12, see docs/architecture.md).
    std::function<void()> work
        = [path = path_, line = std::move(line), missingFolder] { appendLine(path, line, missingFolder); };
    co_await runFileWork(path_, std::move(work));
}

} // namespace kelmora
