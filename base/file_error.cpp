#include "base/file_error.h"

#include <system_error>

namespace kelmora {

FileError::FileError(QString code, QString path, QString osMessage)
    : Error(QStringLiteral("%1 (%2): %3").arg(code, path, osMessage))
    , code_(std::move(code))
    , path_(std::move(path))
    , osMessage_(std::move(osMessage))
{
}

FileError FileError::fromErrno(QString code, QString path, int errorNumber)
{
    return FileError(std::move(code), std::move(path),
                     QString::fromStdString(std::generic_category().message(errorNumber)));
}

} // namespace kelmora
