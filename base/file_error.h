#pragma once

#include "base/errors.h"

namespace kelmora {

// A failed file operation: a snake_case code for what failed ("file_write_failed",
// "file_rename_failed", ...), the file or folder concerned and the operating system's message.
class FileError : public Error {
public:
    struct Details {
        QString code{};
        QString path{};
        QString osMessage{};
    };

    explicit FileError(Details details);

    // The operating system's message for errorNumber (an errno value).
    static FileError fromErrno(QString code, QString path, int errorNumber);

    const QString& code() const noexcept { return code_; }
    const QString& path() const noexcept { return path_; }
    const QString& osMessage() const noexcept { return osMessage_; }

private:
    QString code_;
    QString path_;
    QString osMessage_;
};

} // namespace kelmora
