#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace kelmora::test {

// The lines of a text file without their line feeds; none when the file is missing.
inline QList<QByteArray> fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace kelmora::test
