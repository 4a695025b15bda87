#include "base/file_read.h"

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

} // namespace kelmora
