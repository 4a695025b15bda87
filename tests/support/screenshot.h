#pragma once

#include <QString>

class QWidget;

namespace kelmora::test {

// Lays the widget out at the fixed window size (1440 x 1004), renders it offscreen and saves
// "<name>.png" into KELMORA_SCREENSHOT_DIR (the system's temporary folder + "/kelmora-screenshots"
// when unset); a test failure when the element ids of its window's frame capture differ from the
// committed list (tests/references/screenshots/<name>.ids.txt). Returns the file's path, empty
// when saving failed.
QString saveScreenshot(QWidget* widget, const QString& name);

inline constexpr int screenshotWidth = 1440;
inline constexpr int screenshotHeight = 1004;

} // namespace kelmora::test
