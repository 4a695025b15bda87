/*
 * Feeds the host's level events into a running reading and emits it after each one. start() hands
 * capture_ a callback that sets the reading back to silence, receive() then adds one sample per
 * event, and stop() ends the capture through the same object. Failures of the stream come back
 * from capture_ as readingFailed.
 */
#include "app/channels/host_microphone_adapter.h"

#include "engine/channel_names.h"

#include <cmath>

namespace kelmora {

namespace names = channels::microphone;

namespace {

double finiteLevel(const engine::ChannelMap& event, const QString& key)
{
    const engine::ChannelValue value = event.value(key);
    // A missing key fails here as well, and NaN or infinity is turned away before it can enter the
    // reading.
    if (!value.isNumber() || !std::isfinite(value.toNumber()))
        throw FormatError(QStringLiteral("Native audio value ") + key + QStringLiteral(" must be finite."));
    return MicrophoneReading::normalizeLevel(value.toNumber());
}

} // namespace

HostMicrophoneAdapter::HostMicrophoneAdapter(engine::Messenger& messenger, QObject* parent)
    : Microphone(parent)
    , methods_(messenger, names::channel)
    , levels_(messenger, names::levels)
    , capture_(
          methods_, levels_, QStringLiteral("Microphone is already active."),
          [this](const engine::ChannelValue& event) { receive(event); },
          [this](std::exception_ptr error) { Q_EMIT readingFailed(error); })
{
}

HostMicrophoneAdapter::~HostMicrophoneAdapter() = default;

QCoro::Task<void> HostMicrophoneAdapter::start()
{
    auto starting = capture_.start([this] { latest_ = MicrophoneReading::silent(); }, names::start);
    co_await std::move(starting);
}

QCoro::Task<void> HostMicrophoneAdapter::stop()
{
    if (!capture_.isActive())
        co_return;
    auto finishing = capture_.finish(names::stop);
    co_await std::move(finishing);
}

void HostMicrophoneAdapter::receive(const engine::ChannelValue& event)
{
    if (!event.isMap())
        throw FormatError(QStringLiteral("Native audio event must be a map."));
    const engine::ChannelMap values = event.toMap();
    // Both values are checked before latest_ changes, so a good level with a bad peak does not
    // slide the window.
    const double level = finiteLevel(values, QStringLiteral("level"));
    const double peak = finiteLevel(values, QStringLiteral("peak"));
    latest_ = latest_.withSample(level, peak);
    Q_EMIT readingChanged(latest_);
}

} // namespace kelmora
