#include "host/application/main_window_presentation.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

void centre(QWidget& window)
{
    const std::optional<QRect> area = screenArea(window);
    if (!area)
        return;
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area->center());
    window.move(frame.topLeft());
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

void MainWindowPresentation::configure(QWidget& window, Mode mode, std::optional<QRect> visibleFrame)
{
    applyDecorations(window, mode);
    switch (mode) {
    case Mode::controlledFixed:
        window.setMinimumSize(fixedSize);
        window.resize(fixedSize);
        centre(window);
        return;
    case Mode::fillScreen:
        window.setMinimumSize(fillMinimumSize);
        if (const std::optional<QRect> frame = visibleFrame ? visibleFrame : screenArea(window)) {
            window.setGeometry(*frame);
        } else {
            window.resize(fillMinimumSize);
            centre(window);
        }
        return;
    }
}

} // namespace kelmora::host
