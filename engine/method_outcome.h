#pragma once

#include "engine/channel_errors.h"
#include "engine/channel_value.h"

#include <iosfwd>
#include <optional>

namespace kelmora::engine {

// How a call was answered: with a value, with a channel error, or not at all (no handler on
// the channel, or the handler answered "not implemented").
class MethodOutcome {
public:
    enum class Kind { success, error, notImplemented };

    static MethodOutcome success(ChannelValue value)
    {
        return MethodOutcome(Kind::success, std::move(value), std::nullopt);
    }
    static MethodOutcome error(ChannelError error) { return MethodOutcome(Kind::error, {}, std::move(error)); }
    static MethodOutcome notImplemented() { return MethodOutcome(Kind::notImplemented, {}, std::nullopt); }

    Kind kind() const noexcept { return kind_; }
    bool isSuccess() const noexcept { return kind_ == Kind::success; }
    bool isError() const noexcept { return kind_ == Kind::error; }
    bool isNotImplemented() const noexcept { return kind_ == Kind::notImplemented; }
    // The answered value; null unless the outcome is a success.
    const ChannelValue& value() const noexcept { return value_; }
    // The answered error, present only when the outcome is an error.
    const std::optional<ChannelError>& error() const noexcept { return error_; }

    friend bool operator==(const MethodOutcome&, const MethodOutcome&) = default;

private:
    MethodOutcome(Kind kind, ChannelValue value, std::optional<ChannelError> error)
        : kind_(kind)
        , value_(std::move(value))
        , error_(std::move(error))
    {
    }

    Kind kind_;
    ChannelValue value_;
    std::optional<ChannelError> error_;
};

// GoogleTest prints outcomes through this.
void PrintTo(const MethodOutcome& outcome, std::ostream* out);

} // namespace kelmora::engine
