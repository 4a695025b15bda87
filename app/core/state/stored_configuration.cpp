#include "app/core/state/stored_configuration.h"

#include "app/core/state/application_state_store.h"
#include "base/errors.h"

namespace kelmora {

std::optional<UserConfiguration> storedConfiguration(const ApplicationStateStore& store)
{
    const std::optional<ApplicationState> state = store.data();
    if (!state)
        return std::nullopt;
    return state->userConfiguration();
}

UserConfiguration requireStoredConfiguration(const ApplicationStateStore& store)
{
    std::optional<UserConfiguration> configuration = storedConfiguration(store);
    if (!configuration)
        throw StateError(QStringLiteral("No learner configuration has been saved yet."));
    return std::move(*configuration);
}

} // namespace kelmora
