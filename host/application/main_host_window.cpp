#include "host/application/main_host_window.h"

#include "host/application/app_delegate.h"
#include "host/application/application_dock_icon.h"
#include "host/application/main_window_presentation.h"

#include <QGuiApplication>

namespace kelmora::host {

MainHostWindow::MainHostWindow(AppDelegate& delegate, const LibraryEntry& startLibrary)
    : view_(new QWidget(this))
{
    view_->setObjectName(QStringLiteral("engine-view"));
    // The title the window system shows is also the frame's name to a screen reader.
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setCentralWidget(view_);
    delegate.installDiagnosticsHandler(messenger_);
    MainWindowPresentation::configure(*this, delegate.windowPresentationMode());
    ApplicationDockIcon::install();
    startLibrary(messenger_, *view_);
}

MainHostWindow::~MainHostWindow()
{
    delete view_;
}

} // namespace kelmora::host
