#pragma once

#include "base/file_error.h"
#include "base/json.h"
#include "base/posix_file.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora {

// A JSON-lines file: one compact JSON record a line, appended at the end and never rewritten.
// Appends to one file (from any journal on that path) run off the UI thread, one at a time in
// call order, and never interleave; a failed append fails only its own caller. A link, folder,
// pipe or device in the file's place is never opened through: the entry is skipped, and the
// process's error sink hears of it once per path (a FileError "file_not_regular").
class JsonLinesJournal {
public:
    enum class MissingFolder { create, fail };

    // Owner-only access limits a file the journal creates, and the folder it creates, to the owner.
    explicit JsonLinesJournal(QString path);

    const QString& path() const noexcept { return path_; }

    // Encodes the record at once (a value JSON cannot carry fails the task with a FormatError and
    // queues nothing; the record is not used after the call returns), then appends it with its line feed in one write,
    // creating the folder first unless told not to. A write that fails part-way is cut back, so the file never keeps
    // half a line. Fails with a FileError.
    QCoro::Task<void> append(const json::Json& record, MissingFolder missingFolder = MissingFolder::create);
    // Creates the folder and an empty file when there is none; a file there is left as it is.
    QCoro::Task<void> createFile();

private:
    QString path_;
};

} // namespace kelmora
