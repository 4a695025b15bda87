/*
 * Turns the shared catalog's updates into the state of one voice choice. After start(), each
 * catalog change goes through catalogChanged() to acceptSnapshot() or acceptCatalogError(), which
 * build a whole new state, carry over what still holds of the old selection and consent, and
 * publish it through emitState(). select(), setBasicConsent() and confirm() work on that state and
 * fail before start() or after dispose(). The first refresh sets the baseline of known voice ids,
 * against which later lists are checked for newly installed voices.
 */
#include "app/speech/voices/voice_selection_session.h"

#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/speech/voices/voice_display_groups.h"
#include "base/detached_task.h"

namespace kelmora {

VoiceCatalogTimeout::VoiceCatalogTimeout()
    : Error(QStringLiteral("The system voice catalog did not respond."))
{
}

bool VoiceSelectionState::basicConsentGiven() const
{
    // Consent is tied to a voice id, so agreeing to one Basic voice does not cover another.
    return selected && selected->quality == VoiceQuality::basic && consentedVoiceId == selected->id;
}

bool VoiceSelectionState::canConfirm() const
{
    return selected && (selected->quality != VoiceQuality::basic || basicConsentGiven());
}

VoiceSelectionSession::VoiceSelectionSession(VoiceSelectionContext context, EnglishDialect dialect,
                                             TutorVoiceGender gender)
    : context_(context)
    , dialect_(dialect)
    , gender_(gender)
    , deadline_(context.clock)
{
}

VoiceSelectionSession::~VoiceSelectionSession()
{
    dispose();
}

void VoiceSelectionSession::start()
{
    if (disposed_)
        throw StateError(QStringLiteral("Voice selection is disposed."));
    if (started_)
        throw StateError(QStringLiteral("Voice selection is already observing the catalog."));
    started_ = true;
    emitState(VoiceSelectionState{});
    context_.catalog.start();
    catalogConnection_
        = connect(&context_.catalog, &VoiceCatalogService::changed, this,
                  guardQtCallback(QStringLiteral("voice_selection.catalog_changed"), [this] { catalogChanged(); }));
    // The shared catalog may already hold a list or an error from another user of it, and
    // changed() would not be sent again for that.
    catalogChanged();
    initialRefreshPending_ = true;
    runDetached(runInitialRefresh(), QStringLiteral("voice_selection.refresh"));
    // Loading may already have ended by now, and then no deadline is needed.
    if (state_.loading)
        deadline_.startOnce(firstSnapshotDeadline, [this] { deadlinePassed(); });
}

QCoro::Task<void> VoiceSelectionSession::runInitialRefresh()
{
    // Holds the session alive across the wait, which is why it must be owned by a shared pointer
    // before start().
    const auto self = shared_from_this();
    co_await refresh();
    initialRefreshPending_ = false;
    if (disposed_)
        co_return;
    const auto& voices = context_.catalog.voices();
    if (voices && !context_.catalog.error()) {
        if (!seenVoiceIds_)
            seenVoiceIds_.emplace();
        for (const SystemVoice& voice : *voices)
            seenVoiceIds_->insert(voice.id);
    } else {
        // With no baseline, the next list is taken as already known and none of its voices is
        // auto-selected.
        seenVoiceIds_.reset();
    }
}

QCoro::Task<void> VoiceSelectionSession::refresh()
{
    requireUsable();
    co_await context_.catalog.refresh();
}

void VoiceSelectionSession::select(const QString& voiceId)
{
    requireUsable();
    const auto voice = offeredVoice(voiceId);
    if (!voice)
        throw ArgumentError(QStringLiteral("voiceId"),
                            QStringLiteral("must identify an available English voice for this role"));
    VoiceSelectionState next = state_;
    next.selected = voice;
    // Choosing the same voice again keeps the consent already given.
    if (next.consentedVoiceId != voice->id)
        next.consentedVoiceId.reset();
    emitState(std::move(next));
}

void VoiceSelectionSession::setBasicConsent(bool given)
{
    requireUsable();
    if (!state_.selected || state_.selected->quality != VoiceQuality::basic)
        throw StateError(QStringLiteral("Consent applies only to a selected Basic voice."));
    VoiceSelectionState next = state_;
    next.consentedVoiceId = given ? std::optional<QString>(state_.selected->id) : std::nullopt;
    emitState(std::move(next));
}

QCoro::Task<void> VoiceSelectionSession::confirm()
{
    // In a coroutine these errors reach the caller when it awaits the task, not at the call.
    requireUsable();
    if (!state_.selected)
        throw StateError(QStringLiteral("A currently available voice must be selected first."));
    if (!state_.canConfirm())
        throw StateError(QStringLiteral("A Basic voice needs the user consent first."));
    co_await context_.store.saveVoice(dialect_, gender_, state_.selected->id);
}

QCoro::Task<bool> VoiceSelectionSession::openDownloadSettings()
{
    try {
        co_await context_.catalog.openDownloadSettings();
        co_return true;
    } catch (...) {
        context_.errorReporter.recordHandled(std::current_exception());
    }
    co_return false;
}

void VoiceSelectionSession::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    deadline_.stop();
    // A session that never started has not counted itself in the catalog, so it must not call
    // stop() there.
    if (!started_)
        return;
    disconnect(catalogConnection_);
    runDetached(context_.catalog.stop(), QStringLiteral("voice_selection.dispose"));
}

void VoiceSelectionSession::requireUsable() const
{
    if (disposed_)
        throw StateError(QStringLiteral("Voice selection is disposed."));
    if (!started_)
        throw StateError(QStringLiteral("Voice selection must start before it can be used."));
}

void VoiceSelectionSession::catalogChanged()
{
    // With neither an error nor a list yet, the state is left as it is.
    if (context_.catalog.error())
        acceptCatalogError(context_.catalog.error());
    else if (context_.catalog.voices())
        acceptSnapshot(*context_.catalog.voices());
}

void VoiceSelectionSession::acceptSnapshot(const QList<SystemVoice>& snapshot)
{
    if (disposed_)
        return;
    deadline_.stop();
    QList<SystemVoice> roleVoices;
    for (const SystemVoice& voice : snapshot) {
        if (voice.gender == gender_ && voice.locale.startsWith(QStringLiteral("en-")))
            roleVoices.append(voice);
    }
    sortInVoiceOrder(roleVoices);

    std::optional<SystemVoice> newVoice;
    // With a and b known, a list of a, b and c selects c, replacing the learner's current choice;
    // of several new voices the first in display order wins. Until the first refresh ends, voices
    // are only recorded.
    if (seenVoiceIds_ && !initialRefreshPending_) {
        for (const SystemVoice& voice : groupVoicesForDisplay(dialect_, roleVoices, {}).inDisplayOrder()) {
            if (!seenVoiceIds_->contains(voice.id)) {
                newVoice = voice;
                break;
            }
        }
    }
    if (!seenVoiceIds_)
        seenVoiceIds_.emplace();
    // Ids are added and never removed here, so a voice that is uninstalled and comes back does not
    // count as new.
    for (const SystemVoice& voice : snapshot)
        seenVoiceIds_->insert(voice.id);

    VoiceSelectionState next;
    next.loading = false;
    next.voices = roleVoices;
    if (newVoice) {
        next.selected = newVoice;
    } else {
        std::optional<QString> wanted;
        // The current choice goes before the saved one; if its voice has left the list, nothing is
        // selected in this state.
        if (state_.selected) {
            wanted = state_.selected->id;
        } else if (const auto data = context_.store.data(); data && data->userConfiguration()) {
            wanted = data->userConfiguration()->voiceId(dialect_, gender_);
        }
        if (wanted) {
            const auto match = std::find_if(roleVoices.begin(), roleVoices.end(),
                                            [&wanted](const SystemVoice& voice) { return voice.id == *wanted; });
            if (match != roleVoices.end())
                next.selected = *match;
        }
    }
    if (next.selected && state_.consentedVoiceId == next.selected->id)
        next.consentedVoiceId = state_.consentedVoiceId;
    emitState(std::move(next));
}

void VoiceSelectionSession::acceptCatalogError(std::exception_ptr error)
{
    if (disposed_)
        return;
    deadline_.stop();
    VoiceSelectionState next;
    next.loading = false;
    // The choice and consent outlive the error, although the offered list is now empty, so the
    // next list can match the same id again.
    next.selected = state_.selected;
    next.consentedVoiceId = state_.consentedVoiceId;
    next.error = error;
    emitState(std::move(next));
}

void VoiceSelectionSession::deadlinePassed()
{
    if (disposed_ || !state_.loading)
        return;
    VoiceSelectionState next;
    next.loading = false;
    // A list that comes later still replaces this error, since the catalog connection stays open.
    next.error = std::make_exception_ptr(VoiceCatalogTimeout());
    emitState(std::move(next));
}

std::optional<SystemVoice> VoiceSelectionSession::offeredVoice(const QString& voiceId) const
{
    for (const SystemVoice& voice : state_.voices) {
        if (voice.id == voiceId)
            return voice;
    }
    return std::nullopt;
}

void VoiceSelectionSession::emitState(VoiceSelectionState state)
{
    state_ = std::move(state);
    if (!disposed_)
        Q_EMIT stateChanged(state_);
}

} // namespace kelmora
