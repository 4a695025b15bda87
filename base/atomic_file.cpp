#include "base/atomic_file.h"

#include "base/file_work_queue.h"
#include "base/posix_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

namespace kelmora {

namespace {

void writeDurably(const QString& path, std::span<const QByteArrayView> pieces)
{
    PosixFile file(path, O_WRONLY | O_CREAT | O_EXCL);
    file.writeAll(pieces);
    file.sync();
    file.close();
}

void renameOver(const QString& from, const QString& to)
{
    // QFile::rename refuses to replace an existing file; rename(2) replaces it atomically.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileError::fromErrno(QStringLiteral("file_rename_failed"), to, errno);
}

} // namespace

void replaceFileAtomically(const QString& path, QByteArrayView bytes)
{
    replaceFileAtomically(path, std::span<const QByteArrayView>(&bytes, 1));
}

void replaceFileAtomically(const QString& path, std::span<const QByteArrayView> pieces)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString nextPath = path + QStringLiteral(".next");
    createFolder(folder);
    try {
        removeFileIfPresent(nextPath);
        writeDurably(nextPath, pieces);
        renameOver(nextPath, path);
    } catch (const FileError&) {
        try {
            removeFileIfPresent(nextPath);
        } catch (const FileError& cleanup) {
            qWarning().noquote() << "Could not remove" << nextPath << cleanup.text();
        }
        throw;
    }
    try {
        syncFolder(folder);
    } catch (const FileError& error) {
        // The new content is in place and readable; failing now would report a done replace as
        // undone. Only its survival of a power loss is in doubt.
        qWarning().noquote() << "Could not flush folder after replacing" << path << error.text();
    }
}

QCoro::Task<void> replaceFileInBackground(QString path, QByteArray bytes)
{
    return runFileWork(path, [path, bytes = std::move(bytes)] { replaceFileAtomically(path, bytes); });
}

} // namespace kelmora
