#pragma once

#include "host/platform/application_info/application_info.h"

namespace kelmora::platform {

// Version facts under a test's control; none until the test sets them.
class ScriptedApplicationInfo final : public ApplicationInfo {
public:
    std::optional<QString> shortVersion() const override { return shortVersion_; }
    std::optional<QString> buildVersion() const override { return buildVersion_; }

    void setShortVersion(std::optional<QString> version) { shortVersion_ = std::move(version); }
    void setBuildVersion(std::optional<QString> build) { buildVersion_ = std::move(build); }

private:
    std::optional<QString> shortVersion_;
    std::optional<QString> buildVersion_;
};

} // namespace kelmora::platform
