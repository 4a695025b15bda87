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

QCoro::Task<QByteArray> readRequiredFile(QString path)
{
    std::optional<QByteArray> source;
    auto read = [&source, &path] { source = readWholeFileIfPresent(path); };
    co_await runFileWork(path, std::move(read));
    if (!source)
        throw FileError({.code = QStringLiteral("file_open_failed"),
                         .path = path,
                         .osMessage = QStringLiteral("No such file or directory")});
    co_return std::move(*source);
}

} // namespace kelmora
