#pragma once

#include "engine/channel_errors.h"
#include "engine/channel_value.h"
#include "engine/messenger.h"
#include "engine/method_call.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace kelmora::engine {

// The library's side of a named method channel: calls the host and, optionally, answers the
// host's calls. Answers always arrive on a later turn of the event loop.
class MethodChannel {
public:
    // Answers one call from the host. Throwing a ChannelError answers that error; throwing
    // MissingChannelHandler answers "not implemented"; any other failure is answered as the
    // error `channelHandlerFailedCode` with the failure's text.
    using Handler = std::function<QCoro::Task<ChannelValue>(MethodCall call)>;

    MethodChannel(Messenger& messenger, QString name);
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const noexcept { return name_; }

    // Calls the host. Completes with the answer's value; fails with ChannelError when the host
    // answered an error, MissingChannelHandler when no handler answered, ArgumentError when the
    // arguments cannot be carried and FormatError when the answer arrived damaged. The call
    // owns what it needs: it may outlive this channel object.
    QCoro::Task<ChannelValue> invoke(QString method, ChannelValue arguments = {}) const;

    // Sets the handler for calls from the host; an empty handler removes it.
    void setHandler(Handler handler);

private:
    QPointer<Messenger> messenger_;
    QString name_;
    Messenger::Registration registration_ = 0;
};

} // namespace kelmora::engine
