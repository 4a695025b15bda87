#pragma once

#include "base/enum_names.h"

namespace kelmora {

// A permission as the host reports it; the member names are the host's words
// (memberName, memberNamed<AudioPermissionStatus>, textForm "AudioPermissionStatus.denied").
enum class AudioPermissionStatus { notDetermined, authorized, denied, restricted };

template<>
struct EnumNames<AudioPermissionStatus> {
    static constexpr std::string_view type = "AudioPermissionStatus";
    static constexpr std::array<std::string_view, 4> members{"notDetermined", "authorized", "denied", "restricted"};
};

} // namespace kelmora
