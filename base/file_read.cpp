/*
 * Reads whole files, either blocking on the calling thread or through runFileWork. One routine
 * does the reading and keeps a missing file apart from an unreadable one. The required variants
 * build on it and turn the missing case into an error.
 */
#include "base/file_read.h"

#include "base/file_work_queue.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kelmora {

std::optional<QByteArray> readWholeFileIfPresent(const QString& path)
{
    return readWholeFileIfPresent(path, 0);
}

std::optional<QByteArray> readWholeFileIfPresent(const QString& path, qsizetype spare)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError({.code = QStringLiteral("file_open_failed"), .path = path, .osMessage = file.errorString()});
    QByteArray content;
    // A sequential source has no size to plan with, so it is left to readAll().
    if (spare > 0 && !file.isSequential()) {
        const qsizetype expected = qsizetype(file.size());
        // For 100 bytes and a spare of 64, 164 are reserved and 100 filled; a short read shrinks
        // the array to what came, a failed one (-1) to nothing.
        content.reserve(expected + spare);
        content.resize(expected);
        const qint64 read = file.read(content.data(), expected);
        content.resize(qsizetype(std::max<qint64>(read, 0)));
    }
    content += file.readAll(); // all of it, or what came after the size it had when opened
    // readAll() has no failure value of its own, so the error state is checked after both reads.
    if (file.error() != QFileDevice::NoError)
        throw FileError({.code = QStringLiteral("file_read_failed"), .path = path, .osMessage = file.errorString()});
    return content;
}

QByteArray readRequiredFileHere(const QString& path)
{
    std::optional<QByteArray> source = readWholeFileIfPresent(path);
    if (!source)
        throw FileError({.code = QStringLiteral("file_open_failed"),
                         .path = path,
                         .osMessage = QStringLiteral("No such file or directory")});
    return std::move(*source);
}

QCoro::Task<QByteArray> readRequiredFile(QString path)
{
    QByteArray source;
    // The captured references stay valid because this coroutine's frame waits for the work to end.
    auto read = [&source, &path] { source = readRequiredFileHere(path); };
    co_await runFileWork(path, std::move(read));
    co_return source;
}

} // namespace kelmora
