#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace kelmora {

// The code of a failed host capability (an ExternalCapabilityFailure); none for any other
// failure and for none. For layers that may not see the channel adapters.
std::optional<QString> capabilityFailureCode(std::exception_ptr failure);

} // namespace kelmora
