/*
 * Forwards the platform's voice catalog changes, as trigger names, to the one current listener.
 * listen() pairs a sink with a platform watch, and cancel() ends both.
 */
#include "host/system_voice_catalog/voice_catalog_change_stream.h"

#include "engine/channel_names.h"

namespace kelmora::host {

VoiceCatalogChangeStream::VoiceCatalogChangeStream(std::shared_ptr<platform::VoiceCatalog> voices)
    : voices_(std::move(voices))
{
}

QString VoiceCatalogChangeStream::triggerFor(platform::VoiceCatalogChange change)
{
    switch (change) {
    case platform::VoiceCatalogChange::applicationBecameActive:
        return channels::system_voice_catalog::didBecomeActive;
    case platform::VoiceCatalogChange::availableVoicesChanged:
        break;
    }
    return channels::system_voice_catalog::availableVoicesDidChange;
}

void VoiceCatalogChangeStream::listen(engine::EventSink sink)
{
    // Ending the old watch first keeps it from delivering into the new sink while its replacement
    // is set up. The sink is stored before the new watch starts, so an immediate change finds it.
    cancel();
    sink_ = std::move(sink);
    // The watch lives no longer than this stream, so its handler may use it.
    watch_ = voices_->watchChanges([this](platform::VoiceCatalogChange change) {
        if (sink_)
            sink_->success(triggerFor(change));
    });
}

void VoiceCatalogChangeStream::cancel()
{
    watch_.reset();
    sink_.reset();
}

} // namespace kelmora::host
