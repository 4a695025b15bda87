#pragma once

#include "base/enum_names.h"

#include <QString>

#include <optional>

namespace kelmora {

// Who used up today's allowance: this device, or the tutoring service as a whole.
enum class DailyLimitScope { device, service };

template<>
struct EnumNames<DailyLimitScope> {
    static constexpr std::string_view type = "DailyLimitScope";
    static constexpr std::array<std::string_view, 2> members{"device", "service"};
};

// Where the client reports what the service says of the daily limit.
class DailyUsageSink {
public:
    virtual ~DailyUsageSink() = default;
    // From a successful answer's headers; day is the X-KL-Day text, when sent.
    virtual void remainingSecondsObserved(qint64 seconds, const std::optional<QString>& day) = 0;
    // From the service's daily-limit refusal.
    virtual void limitReached(DailyLimitScope scope) = 0;
};

} // namespace kelmora
