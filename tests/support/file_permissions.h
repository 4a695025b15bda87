#pragma once

#include "tests/support/qt_printers.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace kelmora::test {

// Sets the process's umask to 0 for the object's life, so that a file or folder made meanwhile
// gets exactly the rights its maker asked for: a test then sees rights that only a narrow umask hid.
class WideUmask {
public:
    WideUmask()
        : previous_(::umask(0))
    {
    }
    ~WideUmask() { ::umask(previous_); }
    WideUmask(const WideUmask&) = delete;
    WideUmask& operator=(const WideUmask&) = delete;

private:
    mode_t previous_;
};

// The permission bits of a file or folder in octal ("0600", "0755"), "missing" when it is not there.
inline QString permissionsOf(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("0%1").arg(status.st_mode & 07777, 3, 8, QLatin1Char('0'));
}

} // namespace kelmora::test
