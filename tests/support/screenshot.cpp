#include "tests/support/screenshot.h"

#include "tests/support/pending_events.h"

#include <QDir>
#include <QImage>
#include <QWidget>

namespace kelmora {

QString saveScreenshot(QWidget* widget, const QString& name)
{
    QString folder = qEnvironmentVariable("KELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("kelmora-screenshots"));
    if (!QDir().mkpath(folder))
        return {};
    widget->resize(screenshotWidth, screenshotHeight);
    widget->show();
    runPendingEvents();
    QImage image(screenshotWidth, screenshotHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget->render(&image);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return image.save(path, "PNG") ? path : QString();
}

} // namespace kelmora
