/*
 * Reads the installed voices from the host, either once on request or repeatedly for a watch. A
 * watch delivers a first list and then subscribes to changes_; receiveChange() queues each event,
 * and readChanges() turns the queue into fresh reads and deliveries. Both cancel() and end() set
 * over_, which the coroutines check after a wait before they deliver anything. Reads go through
 * loadVoiceList() and voiceListOf(), which return a complete list or throw. A watch holds a bare
 * pointer to its adapter, so the adapter must outlive the watch's work.
 */
#include "app/channels/host_system_voice_catalog_adapter.h"

#include "app/channels/channel_failure_mapping.h"
#include "base/detached_task.h"
#include "engine/channel_names.h"
#include "engine/channel_text.h"

#include <QSet>

#include <deque>

namespace kelmora {

namespace {

// The event texts that lead to a fresh read; the same text is passed on to the host as the
// trigger. Another event ends the watch with a failure.
const QStringList changeTriggers{channels::system_voice_catalog::didBecomeActive,
                                 channels::system_voice_catalog::availableVoicesDidChange};

std::optional<TutorVoiceGender> genderOf(const engine::ChannelValue& value)
{
    if (value == engine::ChannelValue("female"))
        return TutorVoiceGender::female;
    if (value == engine::ChannelValue("male"))
        return TutorVoiceGender::male;
    return std::nullopt;
}

// The host writes the basic quality as "default".
std::optional<VoiceQuality> qualityOf(const engine::ChannelValue& value)
{
    if (value == engine::ChannelValue("premium"))
        return VoiceQuality::premium;
    if (value == engine::ChannelValue("enhanced"))
        return VoiceQuality::enhanced;
    if (value == engine::ChannelValue("default"))
        return VoiceQuality::basic;
    return std::nullopt;
}

std::optional<SystemVoice> voiceOf(const engine::ChannelValue& entry)
{
    if (!entry.isMap())
        return std::nullopt;
    const auto id = engine::nonBlankText(entry, QStringLiteral("id"));
    const auto name = engine::nonBlankText(entry, QStringLiteral("name"));
    const auto locale = engine::nonBlankText(entry, QStringLiteral("locale"));
    const auto gender = genderOf(entry.value(QStringLiteral("gender")));
    const auto quality = qualityOf(entry.value(QStringLiteral("quality")));
    // The fields are all required, and an unknown gender or quality counts as missing rather than
    // being replaced by a default.
    if (!id || !name || !locale || !gender || !quality)
        return std::nullopt;
    return SystemVoice{*id, *name, *locale, *gender, *quality};
}

QList<SystemVoice> voiceListOf(const engine::ChannelValue& answer)
{
    if (!answer.isList())
        throw ExternalCapabilityFailure(LibraryFailureCode::systemVoiceCatalogMissing);
    const engine::ChannelList entries = answer.toList();
    QList<SystemVoice> voices;
    voices.reserve(entries.size());
    QSet<QString> ids;
    for (const engine::ChannelValue& entry : entries) {
        const auto voice = voiceOf(entry);
        // One unusable entry or repeated id rejects the whole answer: with ids "a", "b", "a" the
        // third entry throws and the two voices already gathered are dropped.
        if (!voice || ids.contains(voice->id))
            throw ExternalCapabilityFailure(LibraryFailureCode::systemVoiceCatalogInvalid);
        ids.insert(voice->id);
        voices.append(*voice);
    }
    return voices;
}

} // namespace

// One watching: the first list, then one list per change event, handled one after another in
// the order the host sent them. Nothing reaches the handlers after cancel() or after the end.
class HostSystemVoiceCatalogAdapter::InstalledVoicesWatch final
    : public VoiceListWatch,
      public std::enable_shared_from_this<InstalledVoicesWatch> {
public:
    InstalledVoicesWatch(HostSystemVoiceCatalogAdapter& adapter, WatchHandlers handlers)
        : adapter_(&adapter)
        , handlers_(std::move(handlers))
    {
    }

    // Kept apart from the constructor because loadFirstList() calls shared_from_this(), which
    // throws until a shared_ptr owns the watch.
    void begin() { runDetached(loadFirstList(), QStringLiteral("system_voice_catalog.watch")); }

    QCoro::Task<void> cancel() override
    {
        // Set before the wait, so a read that finishes while the subscription is being cancelled
        // delivers nothing.
        over_ = true;
        co_await cancelChanges();
    }

private:
    QCoro::Task<void> loadFirstList()
    {
        // Keeps the watch alive across the host call, even if the caller drops its pointer
        // meanwhile.
        const auto self = shared_from_this();
        QList<SystemVoice> voices;
        try {
            voices = co_await adapter_->loadVoiceList(std::nullopt);
        } catch (...) {
            end(std::current_exception());
            co_return;
        }
        if (over_)
            co_return;
        handlers_.onVoices(voices);
        // Checked again because onVoices() may itself have called cancel(). Subscribing after that
        // would leave a subscription that the finished cancel() never saw.
        if (over_)
            co_return;
        // The watch owns the subscription, so callbacks with a shared pointer back to the watch
        // could keep both alive for good.
        const std::weak_ptr<InstalledVoicesWatch> watch = self;
        subscription_ = adapter_->changes_.listen(
            [watch](const engine::ChannelValue& event) {
                if (const auto alive = watch.lock())
                    alive->receiveChange(event);
            },
            [watch](const engine::ChannelError& error) {
                if (const auto alive = watch.lock())
                    alive->end(std::make_exception_ptr(hostPlatformFailure(error)));
            },
            [watch] {
                if (const auto alive = watch.lock())
                    alive->end(nullptr);
            });
    }

    void receiveChange(const engine::ChannelValue& event)
    {
        if (over_)
            return;
        pendingChanges_.push_back(event);
        // While a read is running, new events only join the queue, so reads do not overlap and the
        // lists keep the order of the events. Three events during one read lead to up to three
        // more reads, not to a single combined one.
        if (!readingChanges_)
            runDetached(readChanges(), QStringLiteral("system_voice_catalog.watch"));
    }

    QCoro::Task<void> readChanges()
    {
        const auto self = shared_from_this();
        // Set before the first wait, so that an event arriving during the host call finds a reader
        // at work and starts no second one.
        readingChanges_ = true;
        while (!over_ && !pendingChanges_.empty()) {
            // Copied out, because cancelChanges() may clear the queue while the read for this
            // event is pending.
            const engine::ChannelValue event = pendingChanges_.front();
            pendingChanges_.pop_front();
            if (!event.isString() || !changeTriggers.contains(event.toString())) {
                end(std::make_exception_ptr(
                    ExternalCapabilityFailure(LibraryFailureCode::systemVoiceCatalogInvalidChange)));
                break;
            }
            QList<SystemVoice> voices;
            try {
                voices = co_await adapter_->loadVoiceList(event.toString());
            } catch (...) {
                end(std::current_exception());
                break;
            }
            if (over_)
                break;
            handlers_.onVoices(voices);
        }
        // The breaks above lead here too, but they leave over_ set, so no reader is started again
        // after them.
        readingChanges_ = false;
    }

    // A failure, or nullptr when the host ended the stream.
    void end(std::exception_ptr failure)
    {
        if (over_)
            return;
        // Set first, so a later end(), such as the stream closing after an error, returns at once
        // and the handlers hear of one ending only. A failure calls onFailure and then onDone; a
        // stream that simply ended calls onDone alone.
        over_ = true;
        runDetached(cancelChanges(), QStringLiteral("system_voice_catalog.watch"));
        if (failure && handlers_.onFailure)
            handlers_.onFailure(failure);
        if (handlers_.onDone)
            handlers_.onDone();
    }

    QCoro::Task<void> cancelChanges()
    {
        pendingChanges_.clear();
        // Moved to a local so that a second call finds nothing to cancel and no member is touched
        // after the wait, when the watch may be gone. Before the subscription exists, this only
        // clears the queue.
        const auto subscription = std::move(subscription_);
        subscription_.reset();
        if (subscription)
            co_await subscription->cancel();
    }

    HostSystemVoiceCatalogAdapter* adapter_;
    WatchHandlers handlers_;
    std::shared_ptr<engine::EventSubscription> subscription_;
    std::deque<engine::ChannelValue> pendingChanges_;
    bool readingChanges_ = false;
    bool over_ = false;
};

HostSystemVoiceCatalogAdapter::HostSystemVoiceCatalogAdapter(engine::Messenger& messenger)
    : methods_(messenger, channels::system_voice_catalog::channel)
    , changes_(messenger, channels::system_voice_catalog::changes)
{
}

std::shared_ptr<VoiceListWatch> HostSystemVoiceCatalogAdapter::watchInstalledVoices(WatchHandlers handlers)
{
    auto watch = std::make_shared<InstalledVoicesWatch>(*this, std::move(handlers));
    watch->begin();
    // Once the first list is delivered, the caller's pointer is what keeps an idle watch alive;
    // dropping it silences later changes, as the callbacks hold weak pointers only.
    return watch;
}

QCoro::Task<QList<SystemVoice>> HostSystemVoiceCatalogAdapter::refreshInstalledVoices()
{
    return loadVoiceList(QStringLiteral("manualRefresh"));
}

QCoro::Task<void> HostSystemVoiceCatalogAdapter::openDownloadSettings()
{
    QCoro::Task<engine::ChannelValue> opening
        = invokeCapability(methods_, channels::system_voice_catalog::openDownloadSettings);
    co_await opening;
}

QCoro::Task<QList<SystemVoice>> HostSystemVoiceCatalogAdapter::loadVoiceList(std::optional<QString> freshReadTrigger)
{
    // The trigger selects the host method and is also its argument. The first list of a watch has
    // none and loads with a null argument; change events and "manualRefresh" ask for a fresh read.
    const QString method = freshReadTrigger ? channels::system_voice_catalog::refreshInstalledVoices
                                            : channels::system_voice_catalog::loadInstalledVoices;
    const engine::ChannelValue trigger
        = freshReadTrigger ? engine::ChannelValue(*freshReadTrigger) : engine::ChannelValue();
    QCoro::Task<engine::ChannelValue> loading = invokeCapability(methods_, method, trigger);
    co_return voiceListOf(co_await loading);
}

} // namespace kelmora
