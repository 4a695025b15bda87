/*
 * Answers channel calls from scripts and sends events in place of the host program. A method call
 * is logged in receive(), looked up by channel and method, and then either held with its reply or
 * passed to respond(). Event streams are set up on first use and keep the latest sink, through
 * which the push functions send. Calls in the other direction go through callLibrary(), which uses
 * the same method channel objects.
 */
#include "tests/support/fake_host.h"

#include "base/errors.h"
#include "engine/pending_result.h"

#include <ostream>

namespace kelmora::test {

using engine::ChannelError;
using engine::ChannelValue;
using engine::MethodCall;
using engine::MethodOutcome;
using engine::MethodReply;

FakeHost::FakeHost(engine::Messenger& messenger)
    : messenger_(messenger)
{
}

FakeHost::~FakeHost() = default;

// Creates the channel on first use and then returns the same object. It stays in the map after
// stopServing(), which clears only its handler.
engine::HostMethodChannel& FakeHost::methodChannel(const QString& channel)
{
    auto& slot = methodChannels_[channel];
    if (!slot)
        slot = std::make_unique<engine::HostMethodChannel>(messenger_, channel);
    return *slot;
}

void FakeHost::serve(const QString& channel)
{
    // The handler captures this object, so the FakeHost has to outlive the calls delivered to it.
    methodChannel(channel).setHandler(
        [this, channel](const MethodCall& call, MethodReply reply) { receive(channel, call, reply); });
}

void FakeHost::stopServing(const QString& channel)
{
    // The scripts stay, so serving the channel again brings back its earlier answers and holds.
    methodChannel(channel).setHandler({});
}

// Creates an empty script if there is none. The reference points into a hash and can become
// invalid when another script is added, so it is for immediate use only.
FakeHost::Script& FakeHost::script(const QString& channel, const QString& method)
{
    serve(channel);
    return scripts_[channel][method];
}

void FakeHost::answer(const QString& channel, const QString& method, ChannelValue value)
{
    answerWith(channel, method,
               [value = std::move(value)](const MethodCall&, const MethodReply& reply) { reply.success(value); });
}

void FakeHost::answerError(const QString& channel, const QString& method, const QString& code,
                           const std::optional<QString>& message, const ChannelValue& details)
{
    answerWith(channel, method,
               [error = ChannelError(code, message, details)](const MethodCall&, const MethodReply& reply) {
                   reply.error(error);
               });
}

void FakeHost::answerNotImplemented(const QString& channel, const QString& method)
{
    answerWith(channel, method, [](const MethodCall&, const MethodReply& reply) { reply.notImplemented(); });
}

void FakeHost::answerWith(const QString& channel, const QString& method, Answer answer)
{
    // Only the answer is replaced. A method on hold stays on hold, and its waiting calls get the
    // new answer when they are released.
    script(channel, method).answer = std::move(answer);
}

void FakeHost::hold(const QString& channel, const QString& method)
{
    // Holding needs no answer beforehand. If none has been scripted by the time of release, the
    // held calls are answered "not implemented".
    script(channel, method).holding = true;
}

void FakeHost::release(const QString& channel, const QString& method)
{
    Script& released = script(channel, method);
    released.holding = false;
    // The list is taken out and holding is switched off before anything is answered. A call that
    // arrives while the loop runs is then answered directly instead of changing the list being
    // walked.
    const auto held = std::exchange(released.held, {});
    // A copy: an answer may script further methods, which can move the scripts.
    const Answer answer = released.answer;
    for (const auto& [call, reply] : held)
        respond(answer, call, reply);
}

qsizetype FakeHost::heldCount(const QString& channel, const QString& method) const
{
    // Looks up without inserting, so asking for a count neither creates a script nor serves the
    // channel.
    const auto methods = scripts_.constFind(channel);
    if (methods == scripts_.constEnd() || !methods->contains(method))
        return 0;
    return methods->value(method).held.size();
}

void FakeHost::receive(const QString& channel, const MethodCall& call, const MethodReply& reply)
{
    // Logged before the script is consulted, so held calls and calls without a script also appear
    // in calls().
    calls_.append({channel, call.method, call.arguments});
    const auto methods = scripts_.find(channel);
    if (methods == scripts_.end() || !methods->contains(call.method)) {
        reply.notImplemented();
        return;
    }
    Script& found = (*methods)[call.method];
    // A held call keeps its reply object, through which release() answers later. Otherwise the
    // answer is copied first, as in release(), since running it may move the script.
    if (found.holding)
        found.held.append({call, reply});
    else
        respond(Answer(found.answer), call, reply);
}

void FakeHost::respond(const Answer& answer, const MethodCall& call, const MethodReply& reply)
{
    if (answer)
        answer(call, reply);
    else
        reply.notImplemented();
}

QStringList FakeHost::methods(const QString& channel) const
{
    QStringList methods;
    for (const Call& call : calls_) {
        if (call.channel == channel)
            methods.append(call.method);
    }
    return methods;
}

FakeHost::Stream& FakeHost::servedStream(const QString& channel)
{
    // The handlers below keep a reference to this entry. That works because std::map does not move
    // its entries when others are added.
    Stream& served = streams_[channel];
    if (!served.channel) {
        served.channel = std::make_unique<engine::HostEventChannel>(messenger_, channel);
        // Returning no error accepts the listener. A cancel is only counted: the sink stays stored
        // until the next listen replaces it.
        served.channel->setStreamHandler({[&served](engine::EventSink sink) -> std::optional<ChannelError> {
                                              ++served.listens;
                                              served.sink = sink;
                                              return std::nullopt;
                                          },
                                          [&served] { ++served.cancels; }});
    }
    return served;
}

void FakeHost::serveEvents(const QString& channel)
{
    servedStream(channel);
}

const FakeHost::Stream* FakeHost::stream(const QString& channel) const
{
    // A plain lookup, so the query functions report an unserved channel as not listening, with
    // counts of 0, and do not start serving it.
    const auto found = streams_.find(channel);
    return found == streams_.end() ? nullptr : &found->second;
}

bool FakeHost::isListening(const QString& channel) const
{
    const Stream* found = stream(channel);
    return found && found->channel->isListening();
}

int FakeHost::listenCount(const QString& channel) const
{
    const Stream* found = stream(channel);
    return found ? found->listens : 0;
}

int FakeHost::cancelCount(const QString& channel) const
{
    const Stream* found = stream(channel);
    return found ? found->cancels : 0;
}

void FakeHost::pushEvent(const QString& channel, const ChannelValue& event)
{
    // Pushing also serves the stream if it was not served yet. Before the first listen there is no
    // sink, and the event is dropped rather than kept for later.
    if (const auto& sink = servedStream(channel).sink)
        sink->success(event);
}

void FakeHost::pushError(const QString& channel, const QString& code, const std::optional<QString>& message,
                         const ChannelValue& details)
{
    if (const auto& sink = servedStream(channel).sink)
        sink->error(code, message, details);
}

void FakeHost::endStream(const QString& channel)
{
    if (const auto& sink = servedStream(channel).sink)
        sink->endOfStream();
}

// The arguments are taken by value so that the coroutine keeps its own copies while it waits.
QCoro::Task<MethodOutcome> FakeHost::callLibrary(QString channel, QString method, ChannelValue arguments)
{
    const engine::PendingResult<MethodOutcome> outcome;
    // The callback holds its own copy of the outcome, and completing that copy resumes the wait
    // below.
    methodChannel(channel).invoke(method, arguments,
                                  [outcome](MethodOutcome answered) { outcome.complete(std::move(answered)); });
    co_return co_await outcome;
}

// GoogleTest finds this overload by argument-dependent lookup and uses it to print calls in
// failure messages.
void PrintTo(const FakeHost::Call& call, std::ostream* out)
{
    *out << call.channel.toStdString() << ':' << call.method.toStdString() << ' '
         << call.arguments.toDebugString().toStdString();
}

} // namespace kelmora::test
