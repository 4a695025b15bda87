#pragma once

#include <QStringList>

namespace kelmora::ui {

struct BundledFontsReport {
    QStringList registered{};
    // Files that failed to register; each was logged and skipped.
    QStringList failed{};
};

// Registers every font file under the folder (the app's bundled faces by default: Instrument
// Sans 400-700, Instrument Serif 400, Onest 400-700), so text looks and measures the same on
// every machine. Call once per process.
BundledFontsReport registerBundledFonts(const QString& folder = QStringLiteral(":/assets/fonts"));

} // namespace kelmora::ui
