#pragma once

#include "host/platform/application_info/application_info.h"

namespace kelmora::platform {

// The version and build number compiled into this program.
class BuildApplicationInfo final : public ApplicationInfo {
public:
    std::optional<QString> shortVersion() const override;
    std::optional<QString> buildVersion() const override;
};

} // namespace kelmora::platform
