#include "tests/support/screenshot.h"

#include "base/errors.h"
#include "tests/support/pending_events.h"
#include "tests/support/reference_checks.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::test {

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
    QStringList ids;
    try {
        ids = referenceElementIds(widget);
    } catch (const StateError& error) {
        // Some pages cannot be captured yet; the reference pins how.
        ids = {QStringLiteral("capture fails: ") + error.message()};
    }
    const QString idsDifference = checkLinesAgainstReference(ids, QStringLiteral("screenshots/%1.ids.txt").arg(name));
    EXPECT_TRUE(idsDifference.isEmpty()) << name.toStdString() << ": " << idsDifference.toStdString();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return image.save(path, "PNG") ? path : QString();
}

} // namespace kelmora::test
