#include "base/posix_file.h"

#include "base/file_error.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace kelmora {

PosixFile::PosixFile(QString path, int flags, FileAccess access)
    : path_(std::move(path))
    , descriptor_(::open(QFile::encodeName(path_).constData(), flags | O_CLOEXEC,
                         access == FileAccess::ownerOnly ? 0600 : 0666))
{
    if (descriptor_ < 0)
        throw FileError::fromErrno(QStringLiteral("file_open_failed"), path_, errno);
}

PosixFile::~PosixFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void PosixFile::writeAll(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(QStringLiteral("file_write_failed"), path_, errno);
        }
        data += written;
        left -= written;
    }
}

void PosixFile::sync()
{
    if (::fsync(descriptor_) != 0)
        throw FileError::fromErrno(QStringLiteral("file_sync_failed"), path_, errno);
}

qint64 PosixFile::size() const
{
    struct stat status { };
    if (::fstat(descriptor_, &status) != 0)
        throw FileError::fromErrno(QStringLiteral("file_read_failed"), path_, errno);
    return status.st_size;
}

void PosixFile::truncate(qint64 size)
{
    if (::ftruncate(descriptor_, off_t(size)) != 0)
        throw FileError::fromErrno(QStringLiteral("file_write_failed"), path_, errno);
}

void PosixFile::close()
{
    const int descriptor = std::exchange(descriptor_, -1);
    if (descriptor < 0)
        return;
    // Linux releases the descriptor even when close fails; the error is a late write error.
    if (::close(descriptor) != 0 && errno != EINTR)
        throw FileError::fromErrno(QStringLiteral("file_write_failed"), path_, errno);
}

void createFolder(const QString& path, FileAccess access)
{
    std::error_code error;
    const std::filesystem::path folder(QFile::encodeName(path).toStdString());
    std::filesystem::create_directories(folder, error);
    if (!error && access == FileAccess::ownerOnly)
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error)
        throw FileError(QStringLiteral("file_folder_create_failed"), path, QString::fromStdString(error.message()));
}

void removeFileIfPresent(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw FileError::fromErrno(QStringLiteral("file_remove_failed"), path, errno);
}

void syncFolder(const QString& path)
{
    PosixFile folder(path, O_RDONLY | O_DIRECTORY);
    folder.sync();
}

} // namespace kelmora
