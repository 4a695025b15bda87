#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace kelmora {

// For the fuzz targets that read a file: the input becomes the file at `path`, replacing what the
// last run left there. A write that fails ends the run, as the target would read something else.
inline void writeFuzzedFile(const QString& path, QByteArrayView content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content.data(), content.size()) != content.size())
        __builtin_trap();
}

} // namespace kelmora
