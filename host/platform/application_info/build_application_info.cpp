/*
 * Both macros must expand to string literals, as QStringLiteral requires, so the answers are fixed
 * at compile time and never none.
 */
#include "host/platform/application_info/build_application_info.h"

namespace kelmora::platform {

std::optional<QString> BuildApplicationInfo::shortVersion() const
{
    return QStringLiteral(KELMORA_VERSION);
}

std::optional<QString> BuildApplicationInfo::buildVersion() const
{
    return QStringLiteral(KELMORA_BUILD_NUMBER);
}

} // namespace kelmora::platform
