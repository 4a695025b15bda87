#include "base/file_read.h"

#include "base/file_work_queue.h"

#include <QFile>
#include <QFileInfo>

namespace kelmora {

std::optional<QByteArray> readWholeFileIfPresent(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError({.code = QStringLiteral("file_open_failed"), .path = path, .osMessage = file.errorString()});
    QByteArray content = file.readAll();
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
    auto read = [&source, &path] { source = readRequiredFileHere(path); };
    co_await runFileWork(path, std::move(read));
    co_return source;
}

} // namespace kelmora
