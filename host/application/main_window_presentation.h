#pragma once

#include "host/application/command_line.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace kelmora::host {

// How the main window is shown: filling the screen for the learner, or at one fixed size for
// automated runs, so that their screenshots compare.
class MainWindowPresentation {
public:
    enum class Mode { fillScreen, controlledFixed };

    static constexpr QSize fixedSize{1440, 1004};
    static constexpr QSize fillMinimumSize{1024, 700};

    MainWindowPresentation() = delete;

    // "fill" or "fixed".
    static QString toWire(Mode mode);

    // The first rule that applies: the foreground switch fills the screen; an end-to-end
    // boundary, the accessibility switch or a capture control fix the size; otherwise fill.
    static Mode resolveMode(const CommandLine& commandLine, bool hasControlledSetupBoundary);

    // Gives the window its ordinary decorations and applies the mode. A fill window takes
    // `visibleFrame`, else the visible area of its screen, else of the primary screen.
    static void configure(QWidget& window, Mode mode, std::optional<QRect> visibleFrame = std::nullopt);
};

} // namespace kelmora::host
