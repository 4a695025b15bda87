#pragma once

#include "host/application/command_line.h"

#include <QMargins>
#include <QPoint>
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

    // The window's minimum and size (of its contents) and where its frame's top-left corner goes.
    struct Placement {
        QSize minimumSize{};
        QSize size{};
        std::optional<QPoint> frameTopLeft{}; // none: wherever the window system puts it
    };

    MainWindowPresentation() = delete;

    // "fill" or "fixed".
    static QString toWire(Mode mode);

    // The first rule that applies: the foreground switch fills the screen; an end-to-end
    // boundary, the accessibility switch or a capture control fix the size; otherwise fill.
    static Mode resolveMode(const CommandLine& commandLine, bool hasControlledSetupBoundary);

    // Where a window of the mode goes on a screen whose available area is `area` (none: no
    // screen), given the window system's frame around it (zero while it is not known, before the
    // window is first shown). The fixed window's frame is centred, but never above or left of the
    // area; the fill window's frame covers the area, with a minimum that never exceeds it.
    static Placement placement(Mode mode, std::optional<QRect> area, QMargins frame);

    // Gives the window its ordinary decorations and applies the mode. A fill window takes
    // `visibleFrame`, else the visible area of its screen, else of the primary screen.
    static void configure(QWidget& window, Mode mode, std::optional<QRect> visibleFrame = std::nullopt);
};

} // namespace kelmora::host
