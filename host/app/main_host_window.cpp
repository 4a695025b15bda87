#include "host/app/main_host_window.h"

#include "host/app/app_delegate.h"
#include "host/app/application_dock_icon.h"
#include "host/app/main_window_presentation.h"

namespace kelmora::host {

MainHostWindow::MainHostWindow(AppDelegate& delegate, const LibraryEntry& startLibrary)
    : view_(new QWidget(this))
{
    view_->setObjectName(QStringLiteral("engine-view"));
    setCentralWidget(view_);
    delegate.installDiagnosticsHandler(messenger_);
    MainWindowPresentation::configure(*this, delegate.windowPresentationMode());
    ApplicationDockIcon::install();
    startLibrary(messenger_, *view_);
}

} // namespace kelmora::host
