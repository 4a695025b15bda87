#pragma once

#include "base/file_error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

// The whole content of the file (also a Qt resource path such as ":/assets/..."), or nothing
// when there is no file at that path. A file that cannot be opened or read is a FileError
// ("file_open_failed", "file_read_failed"). Blocking: call it through runFileWork on the UI thread.
std::optional<QByteArray> readWholeFileIfPresent(const QString& path);
// The same, with room for `spare` more bytes allocated after the content (a parser that reads
// past the end wants it), so that the content is never copied to make room.
std::optional<QByteArray> readWholeFileIfPresent(const QString& path, qsizetype spare);

// The whole content of a file that must be there; a missing file is a FileError
// "file_open_failed" naming the path. Blocking: for work already on a worker thread.
QByteArray readRequiredFileHere(const QString& path);

// The same, read through runFileWork. Call from the UI thread.
QCoro::Task<QByteArray> readRequiredFile(QString path);

} // namespace kelmora
