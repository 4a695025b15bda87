#include "host/application/application_dock_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

namespace kelmora::host {

void ApplicationDockIcon::install(const QString& path)
{
    QGuiApplication::setDesktopFileName(desktopFileName);
    const QImage picture(path);
    if (picture.isNull())
        return;
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(picture)));
}

} // namespace kelmora::host
