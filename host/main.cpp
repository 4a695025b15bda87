/*
 * Brings up the application, hands the launch to the delegate and runs the event loop until it
 * ends.
 */
#include "app/entry.h"
#include "base/file_work_queue.h"
#include "host/application/app_delegate.h"
#include "host/application/command_line.h"
#include "host/application/main_host_window.h"
#include "host/application/missing_sound_server_notice.h"
#include "host/platform/platform_services.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    using namespace kelmora::host;
    // Taken before QApplication removes the options it knows.
    CommandLine commandLine = CommandLine::fromMain(argc, argv);
    installMissingSoundServerNotice();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));

    AppDelegate delegate(std::move(commandLine), kelmora::platform::linuxPlatformServices());
    MainHostWindow window(delegate, kelmora::startApp);
    delegate.applicationDidFinishLaunching(window, window.messenger());
    const int status = application.exec();
    // Runs after the event loop has returned but while window, delegate and application still
    // exist; they are destroyed in reverse order only when main returns.
    kelmora::finishFileWork();
    return status;
}
