#pragma once

#include "base/enum_names.h"

namespace kelmora::host {

// Why a voice list was asked for, by its member name on the channel. Only the first load may be
// answered from the cache; the refreshes always read afresh and differ only in their
// diagnostics receipt.
enum class VoiceCatalogRequestTrigger { initial, didBecomeActive, availableVoicesDidChange, manualRefresh };

} // namespace kelmora::host

template<>
struct kelmora::EnumNames<kelmora::host::VoiceCatalogRequestTrigger> {
    static constexpr std::string_view type = "VoiceCatalogRequestTrigger";
    static constexpr std::array<std::string_view, 4> members{"initial", "didBecomeActive", "availableVoicesDidChange",
                                                             "manualRefresh"};
};
