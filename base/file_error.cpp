/*
 * Composes a failure's text from its code, path and system message, looking that message up when
 * given an errno value.
 */
#include "base/file_error.h"

#include <system_error>

namespace kelmora {

// The base formats the details before the members move them out.
FileError::FileError(Details details)
    : Error(QStringLiteral("%1 (%2): %3").arg(details.code, details.path, details.osMessage))
    , code_(std::move(details.code))
    , path_(std::move(details.path))
    , osMessage_(std::move(details.osMessage))
{
}

FileError FileError::fromErrno(QString code, QString path, int errorNumber)
{
    return FileError({
        .code = std::move(code),
        .path = std::move(path),
        .osMessage = QString::fromStdString(std::generic_category().message(errorNumber)),
    });
}

} // namespace kelmora
