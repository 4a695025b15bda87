#pragma once

#include "app/core/model/user_configuration.h"

#include <optional>

namespace kelmora {

class ApplicationStateStore;

// The configuration of the store's current state; none before a load or a dialect choice.
std::optional<UserConfiguration> storedConfiguration(const ApplicationStateStore& store);
// The same, failing with a StateError when there is none.
UserConfiguration requireStoredConfiguration(const ApplicationStateStore& store);

} // namespace kelmora
