#pragma once

#include "base/enum_names.h"

#include <array>
#include <string_view>

namespace kelmora {

// The screens the screen host can show; the member name is the screen name the destination
// views report.
enum class ApplicationDestination {
    loading,
    loadFailure,
    uiLanguage,
    welcome,
    tutorSelection,
    dialectSelection,
    variantGate,
    configureDialect,
    changeVoice,
    collectUserProfile,
    conversation,
    conversationAdvertisement,
};

template<>
struct EnumNames<ApplicationDestination> {
    static constexpr std::string_view type = "ApplicationDestination";
    static constexpr std::array<std::string_view, 12> members{
        "loading",        "loadFailure",        "uiLanguage",   "welcome",
        "tutorSelection", "dialectSelection",   "variantGate",  "configureDialect",
        "changeVoice",    "collectUserProfile", "conversation", "conversationAdvertisement"};
};

} // namespace kelmora
