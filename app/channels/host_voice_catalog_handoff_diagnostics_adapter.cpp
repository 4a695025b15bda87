/*
 * Passes diagnostic events to the host through a serial chain, with hand-off events held back by
 * two gates. begin and complete open and close the recording gate, while a single question to the
 * host settles the enablement gate; until it is settled, events wait in pendingEvents_. Voice
 * selection records skip both gates and go straight to write.
 */
#include "app/channels/host_voice_catalog_handoff_diagnostics_adapter.h"

#include "base/detached_task.h"
#include "engine/channel_names.h"

namespace kelmora {

HostVoiceCatalogHandoffDiagnosticsAdapter::HostVoiceCatalogHandoffDiagnosticsAdapter(engine::Messenger& messenger)
    : channel_(std::make_shared<engine::MethodChannel>(messenger, channels::system_voice_catalog::channel))
{
}

void HostVoiceCatalogHandoffDiagnosticsAdapter::initialize()
{
    if (checkStarted_)
        return;
    // Set before the check starts and not cleared afterwards, so repeated initialize or record
    // calls ask the host just once.
    checkStarted_ = true;
    runDetached(checkEnablement(), QStringLiteral("voice_catalog_handoff_diagnostics.enablement"));
}

void HostVoiceCatalogHandoffDiagnosticsAdapter::begin()
{
    recording_ = true;
    record(QStringLiteral("speech_continue"));
}

void HostVoiceCatalogHandoffDiagnosticsAdapter::record(const QString& event)
{
    if (!recording_)
        return;
    // Starts the check if initialize was not called earlier, since otherwise the event could wait
    // without an end.
    initialize();
    if (!resolved_) {
        // When the list is full the newest event is dropped: of fourteen early events, the first
        // twelve are kept.
        if (pendingEvents_.size() < maximumPendingEvents)
            pendingEvents_.append(event);
        return;
    }
    if (enabled_)
        write(channels::system_voice_catalog::recordVoiceHandoffDiagnostic, event);
}

void HostVoiceCatalogHandoffDiagnosticsAdapter::complete()
{
    // Events already waiting are not discarded; they are still sent if the host later says yes.
    recording_ = false;
}

void HostVoiceCatalogHandoffDiagnosticsAdapter::recordVoiceSelection(const VoiceSelectionRecord& record)
{
    engine::ChannelMap entry;
    entry.insert(QStringLiteral("event"), record.event);
    // Absent fields are left out of the map, so the host can tell "not given" from a zero or an
    // empty text.
    if (record.voiceId)
        entry.insert(QStringLiteral("voice_id"), *record.voiceId);
    if (record.attempt)
        entry.insert(QStringLiteral("attempt"), *record.attempt);
    if (record.catalogCount)
        entry.insert(QStringLiteral("catalog_count"), *record.catalogCount);
    if (record.outcome)
        entry.insert(QStringLiteral("outcome"), *record.outcome);
    if (record.errorCode)
        entry.insert(QStringLiteral("error_code"), *record.errorCode);
    write(channels::system_voice_catalog::recordVoiceSelectionDiagnostic, std::move(entry));
}

QCoro::Task<void> HostVoiceCatalogHandoffDiagnosticsAdapter::checkEnablement()
{
    bool enabled = false;
    try {
        const engine::ChannelValue answer
            = co_await channel_->invoke(channels::system_voice_catalog::isCatalogDiagnosticEnabled);
        // Only a true boolean switches the events on; a number or text counts as off.
        enabled = answer.isBool() && answer.toBool();
    } catch (...) {
        // Switched off: no answer, a host error, no handler or anything else.
    }
    // Nothing suspends from here to the end, so the waiting events enter the chain ahead of those
    // recorded after the check.
    resolved_ = true;
    enabled_ = enabled;
    // Empties the list whatever the answer was; when diagnostics are off the events are simply
    // dropped.
    const QStringList pending = std::exchange(pendingEvents_, {});
    if (enabled_) {
        for (const QString& event : pending)
            write(channels::system_voice_catalog::recordVoiceHandoffDiagnostic, event);
    }
}

void HostVoiceCatalogHandoffDiagnosticsAdapter::write(QString method, engine::ChannelValue argument)
{
    // The chain keeps the callable, and so the channel, method and argument, until it has run.
    auto writing
        = [channel = channel_, method = std::move(method), argument = std::move(argument)]() -> QCoro::Task<void> {
        // Caught inside the link, so a refused write ends normally for the chain. Exceptions of
        // other types are not caught here.
        try {
            co_await channel->invoke(method, argument);
        } catch (const engine::ChannelError&) {
        } catch (const engine::MissingChannelHandler&) {
        }
    };
    runDetached(writeChain_.run(std::move(writing)), QStringLiteral("voice_catalog_handoff_diagnostics.write"));
}

} // namespace kelmora
