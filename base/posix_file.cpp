/*
 * Wraps POSIX file calls so that failures reach the caller as a FileError carrying the path and
 * errno. A PosixFile owns one descriptor from its constructor until close() or the destructor, and
 * its methods work on that descriptor, not on the path, which serves for error reports after
 * opening. The free functions work on paths; createFolder() relies on a recursive helper that
 * reports through errno, and syncFolder() borrows a PosixFile for its flush.
 */
#include "base/posix_file.h"

#include "base/file_error.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

namespace kelmora {

namespace {

constexpr mode_t privateFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t privateFolderMode = S_IRWXU;

bool isFolder(const QByteArray& path)
{
    struct stat status { };
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir(2) of one level, its missing parents first. False with errno set on failure.
bool makeFolderLevel(const QByteArray& path)
{
    // The deepest level is tried first, so parents are looked at only when one is missing. For
    // /a/b/c with only /a present, the first mkdir fails with ENOENT, the recursion makes /a/b,
    // and the second mkdir makes /a/b/c.
    if (::mkdir(path.constData(), privateFolderMode) == 0)
        return true;
    if (errno == ENOENT) {
        const qsizetype parentEnd = path.lastIndexOf('/');
        // No parent is left to make when the last slash is the leading one or there is none; this
        // ends the recursion.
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
    // Set after isFolder(), whose stat may have changed errno, so the caller reports that
    // something other than a folder holds the name.
    errno = ENOTDIR;
    return false;
}

} // namespace

// path_ is declared before descriptor_ and so is initialized first; open relies on that, because
// the parameter has been moved from by then. The mode matters only when the flags let open create
// the file.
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

void PosixFile::writeAll(std::span<const QByteArrayView> pieces)
{
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const QByteArrayView piece : pieces) {
        // Without empty pieces, each entry still to be written has at least one byte. writev only
        // reads the buffers, so casting away const is harmless here.
        if (!piece.isEmpty())
            vectors.push_back({const_cast<char*>(piece.data()), std::size_t(piece.size())});
    }
    std::size_t next = 0;
    while (next < vectors.size()) {
        // writev rejects more than IOV_MAX entries in a call. With a limit of 1024, 2500 pieces go
        // out in groups of at most 1024.
        const int count = int(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        ssize_t written = ::writev(descriptor_, vectors.data() + next, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(QStringLiteral("file_write_failed"), path_, errno);
        }
        // A short write ends inside a piece: skip what went out and resume in that piece.
        while (next < vectors.size() && std::size_t(written) >= vectors[next].iov_len)
            written -= ssize_t(vectors[next++].iov_len);
        // For pieces of 10 and 20 bytes and a write of 15, the loop above drops the first piece
        // and leaves 5; the second then starts 5 bytes further on with 15 to go. After a write
        // that ends exactly between pieces, written is 0 and nothing moves.
        if (next < vectors.size()) {
            vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + written;
            vectors[next].iov_len -= std::size_t(written);
        }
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

bool PosixFile::isRegularFile() const
{
    struct stat status { };
    if (::fstat(descriptor_, &status) != 0)
        throw FileError::fromErrno(QStringLiteral("file_read_failed"), path_, errno);
    return S_ISREG(status.st_mode);
}

void PosixFile::truncate(qint64 size)
{
    if (::ftruncate(descriptor_, off_t(size)) != 0)
        throw FileError::fromErrno(QStringLiteral("file_write_failed"), path_, errno);
}

void PosixFile::close()
{
    // Cleared before closing, so that neither a second close() nor the destructor closes the
    // number again, even when this call throws; it may belong to another open file by then.
    const int descriptor = std::exchange(descriptor_, -1);
    if (descriptor < 0)
        return;
    // Linux releases the descriptor even when close fails; the error is a late write error.
    if (::close(descriptor) != 0 && errno != EINTR)
        throw FileError::fromErrno(QStringLiteral("file_write_failed"), path_, errno);
}

// The path is made absolute and cleaned because makeFolderLevel() finds the parent by cutting at
// the last slash: a trailing slash would make it take the folder for its own parent.
void createFolder(const QString& path)
{
    // The umask can only take rights away from 0700, never give any to others.
    const QByteArray absolute = QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    if (!makeFolderLevel(absolute))
        throw FileError::fromErrno(QStringLiteral("file_folder_create_failed"), path, errno);
}

bool holdsOtherThanARegularFile(const QString& path)
{
    struct stat status { };
    // lstat looks at a link itself. When it fails, as for a path where nothing exists, the answer
    // is false.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

void removeFileIfPresent(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw FileError::fromErrno(QStringLiteral("file_remove_failed"), path, errno);
}

void syncFolder(const QString& path)
{
    // O_DIRECTORY makes opening fail if the path is not a folder.
    PosixFile folder(path, O_RDONLY | O_DIRECTORY);
    folder.sync();
}

} // namespace kelmora
