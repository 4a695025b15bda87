/*
 * Checks that installing the icon sets the desktop file name and a 256-pixel window icon, and that
 * a missing picture leaves that icon alone.
 */
#include "host/application/application_dock_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

TEST(ApplicationDockIconTest, NamesTheDesktopEntrySetsTheBundledIconAndKeepsTheIconWhenAPictureIsMissing)
{
    // Clears any earlier icon, so the one found below must come from install.
    QApplication::setWindowIcon(QIcon());
    ApplicationDockIcon::install();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("example.kelmora.Kelmora"));
    const QIcon installed = QApplication::windowIcon();
    ASSERT_FALSE(installed.isNull());
    EXPECT_EQ(installed.availableSizes().value(0), QSize(256, 256));

    ApplicationDockIcon::install(QStringLiteral(":/host/missing.png"));
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), installed.cacheKey());
}

} // namespace
} // namespace kelmora::host
