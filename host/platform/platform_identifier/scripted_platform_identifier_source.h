#pragma once

#include "host/platform/platform_identifier/platform_identifier_source.h"

namespace kelmora::platform {

// A platform identifier under a test's control; none until the test sets one.
class ScriptedPlatformIdentifierSource final : public PlatformIdentifierSource {
public:
    QCoro::Task<std::optional<QString>> readPlatformIdentifier() override;

    void setIdentifier(std::optional<QString> identifier);
    int readCount() const { return readCount_; }

private:
    std::optional<QString> identifier_;
    int readCount_ = 0;
};

} // namespace kelmora::platform
