#include "base/posix_file.h"

#include "base/file_error.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kelmora {

namespace {

constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t privateFolderMode = S_IRWXU;

bool isFolder(const QByteArray& path)
{
    struct stat status { };
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir(2) of one level, its missing parents first. False with errno set on failure.
bool makeFolderLevel(const QByteArray& path)
{
    if (::mkdir(path.constData(), privateFolderMode) == 0)
        return true;
    if (errno == ENOENT) {
        const qsizetype parentEnd = path.lastIndexOf('/');
        if (parentEnd <= 0 || !makeFolderLevel(path.left(parentEnd)))
            return false;
        if (::mkdir(path.constData(), privateFolderMode) == 0)
            return true;
    }
    if (errno != EEXIST)
        return false;
    // There already, or made by another process meanwhile.
    if (isFolder(path))
        return true;
    errno = ENOTDIR;
    return false;
}

} // namespace

PosixFile::PosixFile(QString path, int flags)
    : path_(std::move(path))
    , descriptor_(::open(QFile::encodeName(path_).constData(), flags | O_CLOEXEC, privateFileMode))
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

void createFolder(const QString& path)
{
    // The umask can only take rights away from 0700, never give any to others.
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    if (!makeFolderLevel(absolute))
        throw FileError::fromErrno(QStringLiteral("file_folder_create_failed"), path, errno);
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
