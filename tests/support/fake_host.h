#pragma once

#include "engine/channel_value.h"
#include "engine/host_event_channel.h"
#include "engine/host_method_channel.h"
#include "engine/messenger.h"
#include "engine/method_outcome.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kelmora::test {

// An in-process stand-in for the host program in channel tests, built on the host's own channel
// classes: scripted answers per method (given on a later turn, like every channel answer), calls
// held until released or never answered, a log of every call, event streams that see listen and
// cancel, and calls to the library's own handlers. Only the channels it was told about are
// served; a call on any other channel finds no handler.
class FakeHost {
public:
    struct Call {
        QString channel;
        QString method;
        engine::ChannelValue arguments;

        friend bool operator==(const Call&, const Call&) = default;
    };
    using Answer = std::function<void(const engine::MethodCall& call, const engine::MethodReply& reply)>;

    explicit FakeHost(engine::Messenger& messenger);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Scripts one method's answer for every call from now on; each serves the channel. A method
    // of a served channel without a script is answered "not implemented".
    void answer(const QString& channel, const QString& method, engine::ChannelValue value = {});
    void answerError(const QString& channel, const QString& method, const QString& code,
                     const std::optional<QString>& message = std::nullopt, const engine::ChannelValue& details = {});
    void answerNotImplemented(const QString& channel, const QString& method);
    // Answers by the arguments, for what a fixed answer cannot say. Runs inside the host's
    // handler (its failures are answered as the host answers them), or in release().
    void answerWith(const QString& channel, const QString& method, Answer answer);
    // Serves the channel without scripting any method.
    void serve(const QString& channel);
    // Stops serving: calls on the channel find no handler again.
    void stopServing(const QString& channel);

    // Holds the method's calls from now on: they are logged but not answered until released.
    // A held call that is never released is never answered.
    void hold(const QString& channel, const QString& method);
    // Answers the held calls of the method in order, with its script as it is now, and stops
    // holding.
    void release(const QString& channel, const QString& method);
    qsizetype heldCount(const QString& channel, const QString& method) const;

    // Every call received, in order.
    const QList<Call>& calls() const { return calls_; }
    // The methods called on one channel, in order.
    QStringList methods(const QString& channel) const;
    void clearCalls() { calls_.clear(); }

    // Serves an event stream: sees the library listen and cancel, sends what is pushed while
    // it listens and drops it otherwise, as the host does.
    void serveEvents(const QString& channel);
    bool isListening(const QString& channel) const;
    int listenCount(const QString& channel) const;
    int cancelCount(const QString& channel) const;
    void pushEvent(const QString& channel, const engine::ChannelValue& event);
    void pushError(const QString& channel, const QString& code, const std::optional<QString>& message = std::nullopt,
                   const engine::ChannelValue& details = {});
    void endStream(const QString& channel);

    // Calls the library's own handler on the channel; completes with how it was answered.
    QCoro::Task<engine::MethodOutcome> callLibrary(QString channel, QString method,
                                                   engine::ChannelValue arguments = {});

private:
    struct Script {
        Answer answer;
        bool holding = false;
        QList<std::pair<engine::MethodCall, engine::MethodReply>> held;
    };
    struct Stream {
        std::unique_ptr<engine::HostEventChannel> channel;
        std::optional<engine::EventSink> sink;
        int listens = 0;
        int cancels = 0;
    };

    engine::HostMethodChannel& methodChannel(const QString& channel);
    Script& script(const QString& channel, const QString& method);
    void receive(const QString& channel, const engine::MethodCall& call, const engine::MethodReply& reply);
    static void respond(const Answer& answer, const engine::MethodCall& call, const engine::MethodReply& reply);
    const Stream* stream(const QString& channel) const;
    Stream& servedStream(const QString& channel);

    engine::Messenger& messenger_;
    std::map<QString, std::unique_ptr<engine::HostMethodChannel>> methodChannels_;
    QHash<QString, QHash<QString, Script>> scripts_;
    std::map<QString, Stream> streams_;
    QList<Call> calls_;
};

void PrintTo(const FakeHost::Call& call, std::ostream* out);

} // namespace kelmora::test
