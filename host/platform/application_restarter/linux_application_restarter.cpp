/*
 * Starts the program file as a detached process and ends the running one through the event loop.
 * The two steps are independent: after relaunch() this process runs on until terminate() is
 * called.
 */
#include "host/platform/application_restarter/linux_application_restarter.h"

#include "host/application/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace kelmora::platform {

// With an empty path the application object must already exist, because applicationFilePath()
// depends on it.
LinuxApplicationRestarter::LinuxApplicationRestarter(QString programPath)
    : programPath_(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(programPath))
{
}

QCoro::Task<std::optional<QString>> LinuxApplicationRestarter::relaunch(bool activates)
{
    QProcess process;
    process.setProgram(programPath_);
    // The new instance shows its window without asking for the focus.
    if (!activates)
        process.setArguments({host::switches::presentationBackground.toString()});
    process.setWorkingDirectory(QDir::homePath());
    if (!process.startDetached())
        co_return process.errorString();
    co_return std::nullopt;
}

void LinuxApplicationRestarter::terminate()
{
    // Queued, so the caller returns before quit() runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace kelmora::platform
