#include "host/platform/platform_identifier/scripted_platform_identifier_source.h"

namespace kelmora::platform {

QCoro::Task<std::optional<QString>> ScriptedPlatformIdentifierSource::readPlatformIdentifier()
{
    ++readCount_;
    co_return std::optional<QString>(identifier_); // a copy: co_return of a member would move it out
}

void ScriptedPlatformIdentifierSource::setIdentifier(std::optional<QString> identifier)
{
    identifier_ = std::move(identifier);
}

} // namespace kelmora::platform
