#include "host/platform/application_restarter/linux_application_restarter.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

namespace kelmora::platform {

LinuxApplicationRestarter::LinuxApplicationRestarter(QString programPath)
    : programPath_(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(programPath))
{
}

void LinuxApplicationRestarter::relaunch(bool /*activates*/, std::function<void(std::optional<QString> failure)> done)
{
    QProcess process;
    process.setProgram(programPath_);
    process.setWorkingDirectory(QDir::homePath());
    std::optional<QString> failure;
    if (!process.startDetached())
        failure = process.errorString();
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [done = std::move(done), failure = std::move(failure)] { done(failure); });
}

void LinuxApplicationRestarter::terminate()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace kelmora::platform
