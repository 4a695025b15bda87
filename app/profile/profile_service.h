#pragma once

#include "app/profile/profile_setup_session.h"

#include <memory>
#include <optional>

namespace kelmora {

// Hands out the profile set-up sessions of the profile screens; their owners dispose them. One
// instance lives for the process.
class ProfileService {
public:
    explicit ProfileService(ProfileSetupDependencies dependencies);

    // A draft of the existing profile, or an empty one.
    std::shared_ptr<ProfileSetupSession> startSetup(const std::optional<UserProfile>& existing) const;

private:
    ProfileSetupDependencies dependencies_;
};

} // namespace kelmora
