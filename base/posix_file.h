#pragma once

#include <QByteArrayView>
#include <QString>

namespace kelmora {

// Who may read the files and folders a helper creates: everyone the umask allows, or the
// owner alone (files 0600, their folder 0700), for diagnostics that quote the learner.
enum class FileAccess { shared, ownerOnly };

// A file descriptor for the few file operations Qt does not expose: fsync with its error,
// O_APPEND writes, truncation. Every failure is a FileError; the descriptor closes itself.
class PosixFile {
public:
    // flags as for open(2); O_CLOEXEC is added. New files get mode 0666 minus the umask, or 0600
    // for owner-only access.
    PosixFile(QString path, int flags, FileAccess access = FileAccess::shared);
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Writes every byte, resuming after interruptions and short writes.
    void writeAll(QByteArrayView bytes);
    // Flushes the file's data and metadata to the disk.
    void sync();
    qint64 size() const;
    void truncate(qint64 size);
    // Closes now, reporting a late write error; the destructor closes silently.
    void close();

private:
    QString path_;
    int descriptor_;
};

// Creates the folder and any missing parents; for owner-only access the folder itself is then
// limited to its owner (0700), also when it existed already.
void createFolder(const QString& path, FileAccess access = FileAccess::shared);

// Removes the file; a file that is not there is no error.
void removeFileIfPresent(const QString& path);

// Flushes a folder's entries (a rename in it) to the disk.
void syncFolder(const QString& path);

} // namespace kelmora
