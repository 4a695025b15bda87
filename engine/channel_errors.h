#pragma once

#include "base/errors.h"
#include "engine/channel_value.h"

#include <iosfwd>
#include <optional>

namespace kelmora::engine {

// The other side answered a call with an error: a snake_case code, an optional message and
// optional details. Thrown by MethodChannel::invoke; a handler throws it to answer that error.
class ChannelError : public Error {
public:
    explicit ChannelError(QString code, std::optional<QString> message = std::nullopt, ChannelValue details = {});

    const QString& code() const noexcept { return code_; }
    const std::optional<QString>& message() const noexcept { return message_; }
    const ChannelValue& details() const noexcept { return details_; }

    friend bool operator==(const ChannelError& left, const ChannelError& right)
    {
        return left.code_ == right.code_ && left.message_ == right.message_ && left.details_ == right.details_;
    }

private:
    QString code_;
    std::optional<QString> message_;
    ChannelValue details_;
};

// GoogleTest prints channel errors through this.
void PrintTo(const ChannelError& error, std::ostream* out);

// The code of the error answered when a handler fails with anything but a ChannelError; the
// message is the failure's text.
inline const QString channelHandlerFailedCode = QStringLiteral("channel_handler_failed");

// Nobody handled the call: the channel has no handler on the other side, or the handler
// answered "not implemented". Kept apart from ChannelError: no error was answered.
class MissingChannelHandler : public Error {
public:
    MissingChannelHandler(QString channel, QString method);

    const QString& channel() const noexcept { return channel_; }
    const QString& method() const noexcept { return method_; }

private:
    QString channel_;
    QString method_;
};

// A channel used after its messenger was destroyed.
inline StateError messengerGone()
{
    return StateError(QStringLiteral("The channel's messenger no longer exists."));
}

} // namespace kelmora::engine
