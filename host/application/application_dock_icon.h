#pragma once

#include <QString>

namespace kelmora::host {

// The application's icon, shown by the desktop while it runs.
class ApplicationDockIcon {
public:
    static inline const QString resourcePath = QStringLiteral(":/host/app_icon.png");

    ApplicationDockIcon() = delete;

    // Sets the icon from `path`; a missing or unreadable picture leaves the default icon.
    static void install(const QString& path = resourcePath);
};

} // namespace kelmora::host
