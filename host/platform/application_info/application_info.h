#pragma once

#include <QString>

#include <optional>

namespace kelmora::platform {

// The application's version facts as the build recorded them.
class ApplicationInfo {
public:
    virtual ~ApplicationInfo() = default;

    // The short version (such as 1.2.0), or none when the build recorded none.
    virtual std::optional<QString> shortVersion() const = 0;
    // The build number (such as 15), or none when the build recorded none.
    virtual std::optional<QString> buildVersion() const = 0;
};

} // namespace kelmora::platform
