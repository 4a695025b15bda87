#pragma once

#include <QString>

namespace kelmora::host {

// The application's icon, shown by the desktop while it runs.
class ApplicationDockIcon {
public:
    static inline const QString resourcePath = QStringLiteral(":/host/app_icon.png");
    // The installed desktop entry's name, without ".desktop": a Wayland desktop finds the
    // running window's icon and launcher through it.
    static inline const QString desktopFileName = QStringLiteral(KELMORA_APPLICATION_ID);

    ApplicationDockIcon() = delete;

    // Names the desktop entry and sets the window icon from `path`; a missing or unreadable
    // picture leaves the default icon.
    static void install(const QString& path = resourcePath);
};

} // namespace kelmora::host
