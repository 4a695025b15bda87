#include "app/profile/profile_service.h"

namespace kelmora {

ProfileService::ProfileService(ProfileSetupDependencies dependencies)
    : dependencies_(dependencies)
{
}

std::shared_ptr<ProfileSetupSession> ProfileService::startSetup(const std::optional<UserProfile>& existing) const
{
    return std::make_shared<ProfileSetupSession>(dependencies_, existing);
}

} // namespace kelmora
