#include "host/application/main_window_presentation.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kelmora::host {

namespace {

// A titled window that can be closed, minimised, maximised and resized, never frameless.
void applyDecorations(QWidget& window, MainWindowPresentation::Mode mode)
{
    Qt::WindowFlags flags = window.windowFlags();
    flags |= Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    flags &= ~Qt::FramelessWindowHint;
    flags.setFlag(Qt::WindowFullscreenButtonHint, mode == MainWindowPresentation::Mode::fillScreen);
    if (flags != window.windowFlags()) {
        const bool wasVisible = window.isVisible();
        window.setWindowFlags(flags); // hides a visible window
        if (wasVisible)
            window.show();
    }
    window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
}

std::optional<QRect> screenArea(const QWidget& window)
{
    if (const QScreen* screen = window.screen())
        return screen->availableGeometry();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

} // namespace

QString MainWindowPresentation::toWire(Mode mode)
{
    return mode == Mode::controlledFixed ? QStringLiteral("fixed") : QStringLiteral("fill");
}

MainWindowPresentation::Mode MainWindowPresentation::resolveMode(const CommandLine& commandLine,
                                                                 bool hasControlledSetupBoundary)
{
    if (commandLine.contains(switches::presentationForeground))
        return Mode::fillScreen;
    if (hasControlledSetupBoundary)
        return Mode::controlledFixed;
    if (commandLine.contains(switches::e2eAccessibilityBridge))
        return Mode::controlledFixed;
    if (commandLine.containsPrefix(switches::captureCurrentControl))
        return Mode::controlledFixed;
    return Mode::fillScreen;
}

MainWindowPresentation::Placement MainWindowPresentation::placement(Mode mode, std::optional<QRect> area,
                                                                    QMargins frame)
{
    switch (mode) {
    case Mode::controlledFixed: {
        Placement placement{.minimumSize = fixedSize, .size = fixedSize};
        if (area) {
            QRect framed = QRect(QPoint(), fixedSize).marginsAdded(frame);
            framed.moveCenter(area->center());
            // On a screen smaller than the window, its title bar stays on the screen.
            placement.frameTopLeft = QPoint(std::max(framed.left(), area->left()), std::max(framed.top(), area->top()));
        }
        return placement;
    }
    case Mode::fillScreen: {
        if (!area)
            return {.minimumSize = fillMinimumSize, .size = fillMinimumSize};
        const QSize contents = area->marginsRemoved(frame).size();
        return {.minimumSize = fillMinimumSize.boundedTo(contents), .size = contents, .frameTopLeft = area->topLeft()};
    }
    }
    return {};
}

void MainWindowPresentation::configure(QWidget& window, Mode mode, std::optional<QRect> visibleFrame)
{
    applyDecorations(window, mode);
    const std::optional<QRect> area = mode == Mode::fillScreen && visibleFrame ? visibleFrame : screenArea(window);
    const QWindow* handle = window.windowHandle();
    const Placement placed = placement(mode, area, handle ? handle->frameMargins() : QMargins());
    window.setMinimumSize(placed.minimumSize);
    window.resize(placed.size);
    if (placed.frameTopLeft)
        window.move(*placed.frameTopLeft); // the frame's position, also before the frame is known
}

} // namespace kelmora::host
