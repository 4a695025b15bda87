#include "host/platform/scripted_platform_identifier_source.h"

namespace kelmora::platform {

QCoro::Task<std::optional<QString>> ScriptedPlatformIdentifierSource::readPlatformIdentifier()
{
    ++readCount_;
    co_return identifier_;
}

void ScriptedPlatformIdentifierSource::setIdentifier(std::optional<QString> identifier)
{
    identifier_ = std::move(identifier);
}

} // namespace kelmora::platform
