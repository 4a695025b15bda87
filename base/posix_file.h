#pragma once

#include <QByteArrayView>
#include <QString>

#include <span>

namespace kelmora {

// A file descriptor for the few file operations Qt does not expose: fsync with its error,
// O_APPEND writes, truncation. Every failure is a FileError; the descriptor closes itself.
// The application's files hold the learner's conversations and error texts: a new file is
// readable and writable by its owner alone (0600), whatever the umask.
class PosixFile {
public:
    // flags as for open(2); O_CLOEXEC is added.
    PosixFile(QString path, int flags);
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Writes every byte, resuming after interruptions and short writes.
    void writeAll(QByteArrayView bytes);
    // The pieces one after another, gathered by writev.
    void writeAll(std::span<const QByteArrayView> pieces);
    // Flushes the file's data and metadata to the disk.
    void sync();
    qint64 size() const;
    // Whether the descriptor is a regular file, not a folder, a device or a pipe.
    bool isRegularFile() const;
    void truncate(qint64 size);
    // Closes now, reporting a late write error; the destructor closes silently.
    void close();

private:
    QString path_;
    int descriptor_;
};

// Creates the folder and any missing parents, each private to its owner (0700) whatever the
// umask. Folders that exist are left as they are.
void createFolder(const QString& path);

// Whether something other than a regular file is at the path itself (a link, a folder, a pipe
// ...), not at a link's target.
bool holdsOtherThanARegularFile(const QString& path);

// Removes the file; a file that is not there is no error.
void removeFileIfPresent(const QString& path);

// Flushes a folder's entries (a rename in it) to the disk.
void syncFolder(const QString& path);

} // namespace kelmora
