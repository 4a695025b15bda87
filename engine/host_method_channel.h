#pragma once

#include "engine/channel_errors.h"
#include "engine/channel_value.h"
#include "engine/messenger.h"
#include "engine/method_call.h"
#include "engine/method_outcome.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora::engine {

// The host's answer to one call from the library. Copyable; the first answer counts, later
// ones are ignored and logged. Dropping every copy unanswered answers "not implemented".
class MethodReply {
public:
    // Throws an ArgumentError (and answers nothing) when the value cannot be carried.
    void success(const ChannelValue& value = {}) const;
    void error(const QString& code, const std::optional<QString>& message = std::nullopt,
               const ChannelValue& details = {}) const;
    void error(const ChannelError& error) const;
    void notImplemented() const;
    bool isAnswered() const { return reply_.isAnswered(); }

private:
    friend class HostMethodChannel;
    explicit MethodReply(Messenger::Reply reply);

    Messenger::Reply reply_;
};

// The host's side of a named method channel: answers the library's calls and calls the
// library's handler.
class HostMethodChannel {
public:
    using Outcome = MethodOutcome;
    // Answers one call, now or later, through the reply. A handler that throws answers the
    // thrown ChannelError, "not implemented" for MissingChannelHandler, or else the error
    // `channelHandlerFailedCode` with the failure's text.
    using Handler = std::function<void(const MethodCall& call, MethodReply reply)>;

    HostMethodChannel(Messenger& messenger, QString name);
    ~HostMethodChannel();
    HostMethodChannel(const HostMethodChannel&) = delete;
    HostMethodChannel& operator=(const HostMethodChannel&) = delete;

    const QString& name() const noexcept { return name_; }

    // Sets the handler for the library's calls; an empty handler removes it, so that every
    // call fails as having no handler.
    void setHandler(Handler handler);

    // Calls the library. `onAnswer`, if given, gets the outcome on a later turn, unless this
    // channel is gone by then. Throws an ArgumentError when the arguments cannot be carried.
    void invoke(const QString& method, const ChannelValue& arguments = {}, std::function<void(Outcome)> onAnswer = {});

private:
    QPointer<Messenger> messenger_;
    QString name_;
    Messenger::Registration registration_ = 0;
    // Answers to this channel's calls check it, so that none reaches a channel that is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

} // namespace kelmora::engine
