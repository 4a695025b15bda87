/*
 * Collects the font files below a folder, sorts them by path and registers each with Qt's
 * application fonts. The report sorts the paths into registered and failed ones, and a folder
 * without matching files leaves both lists empty.
 */
#include "app/components/foundation/bundled_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QLoggingCategory>

namespace kelmora::ui {

namespace {
Q_LOGGING_CATEGORY(fontsLog, "kelmora.fonts")
}

BundledFontsReport registerBundledFonts(const QString& folder)
{
    BundledFontsReport report;
    QStringList files;
    QDirIterator iterator(folder, {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (iterator.hasNext())
        files.append(iterator.next());
    // One order on every machine, so the same file wins wherever faces overlap.
    files.sort();
    for (const QString& file : files) {
        // addApplicationFont returns -1 on failure. The loop carries on, so one unreadable file
        // does not keep the remaining faces out.
        if (QFontDatabase::addApplicationFont(file) < 0) {
            qCWarning(fontsLog) << "Font file could not be registered, skipped:" << file;
            report.failed.append(file);
        } else {
            report.registered.append(file);
        }
    }
    return report;
}

} // namespace kelmora::ui
