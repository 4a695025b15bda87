#pragma once

#include <QByteArrayView>
#include <QString>

namespace kelmora {

// A file descriptor for the few file operations Qt does not expose: fsync with its error,
// O_APPEND writes, truncation. Every failure is a FileError; the descriptor closes itself.
class PosixFile {
public:
    // flags as for open(2); O_CLOEXEC is added. New files get mode 0666 minus the umask.
    PosixFile(QString path, int flags);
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

// Creates the folder and any missing parents.
void createFolder(const QString& path);

// Removes the file; a file that is not there is no error.
void removeFileIfPresent(const QString& path);

// Flushes a folder's entries (a rename in it) to the disk.
void syncFolder(const QString& path);

} // namespace kelmora
