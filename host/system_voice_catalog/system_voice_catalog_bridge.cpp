/*
 * Answers the voice catalog's method calls and feeds its change events. A load or refresh becomes
 * a detached coroutine that opens a diagnostics receipt, awaits the coordinator, closes the
 * receipt and then replies; the other methods are answered before handle() returns. The coroutine
 * holds its own shared pointers to the coordinator and the diagnostics, so it doesn't reach back
 * into the bridge, while the channel handlers capture the bridge itself.
 */
#include "host/system_voice_catalog/system_voice_catalog_bridge.h"

#include "base/detached_task.h"

namespace kelmora::host {

namespace {

namespace names = channels::system_voice_catalog;

const QString invalidRefreshTriggerMessage = QStringLiteral("Nieprawidłowy powód odświeżenia katalogu głosów.");
const QString invalidSelectionDiagnosticMessage = QStringLiteral("Nieprawidłowy wpis diagnostyki wyboru głosu.");
const QString invalidHandoffDiagnosticMessage
    = QStringLiteral("Nieprawidłowy wpis diagnostyki przejścia do wyboru głosu.");
const QString timeoutMessage = QStringLiteral("Nie udało się odczytać katalogu głosów systemu.");
const QString settingsOpenFailedMessage = QStringLiteral("Nie udało się otworzyć menedżera oprogramowania.");

// The read of every request: the platform's English voices.
std::function<VoiceCatalogSnapshot()> readerOf(std::shared_ptr<platform::VoiceCatalog> voices)
{
    // The closure shares ownership of the catalog, so a read still waiting in the loader's queue
    // keeps it alive. It runs on the UI thread for warm() and on the loader's pool thread for
    // load(), so speechVoices() has to work from both.
    return [voices = std::move(voices)] { return englishVoiceEntries(voices->speechVoices()); };
}

// Parameters are taken by value so that they live in the coroutine frame: references could dangle
// once loadInstalledVoices() has returned and this is still waiting for a read.
QCoro::Task<void> answerCatalogRequest(std::shared_ptr<VoiceCatalogRequestCoordinator> coordinator,
                                       std::shared_ptr<VoiceCatalogRequestDiagnostics> diagnostics,
                                       std::function<VoiceCatalogSnapshot()> read, VoiceCatalogRequestTrigger trigger,
                                       engine::MethodReply reply)
{
    using OutcomeKind = VoiceCatalogRequestCoordinator::OutcomeKind;
    const bool forceRefresh = trigger != VoiceCatalogRequestTrigger::initial;
    // The cache flag is worked out before the load, which may itself fill the cache. A first
    // request that finds no list is thus a miss, and so is a refresh even when a list is cached,
    // because it reads afresh.
    const VoiceCatalogRequestDiagnostics::Request request
        = diagnostics->begin(trigger, !forceRefresh && coordinator->cached().has_value());
    const VoiceCatalogRequestCoordinator::Outcome outcome = co_await coordinator->load(forceRefresh, std::move(read));
    // Both timeout outcomes are recorded as a timeout, even when the caller gets a list. A late
    // refresh with 12 cached voices leaves "timeout" with a count of 12 in the receipt and still
    // replies with success.
    const auto terminal = outcome.kind == OutcomeKind::snapshot ? VoiceCatalogRequestDiagnostics::Terminal::snapshot
                                                                : VoiceCatalogRequestDiagnostics::Terminal::timeout;
    diagnostics->finish(request, terminal, outcome.voices.size());
    // Only a missed deadline with nothing cached is an error; an empty list that was read in time
    // is a success.
    if (outcome.kind == OutcomeKind::timeoutWithoutCache)
        reply.error(SystemVoiceCatalogBridge::timeoutCode, timeoutMessage);
    else
        reply.success(outcome.voices);
}

} // namespace

// After the first initializer the parameter `voices` is empty, so the change stream and the
// warm-up take the member, which has to stay declared before the stream. The channels are declared
// last and so are destroyed first, ahead of the members their handlers use.
SystemVoiceCatalogBridge::SystemVoiceCatalogBridge(engine::Messenger& messenger,
                                                   std::shared_ptr<platform::VoiceCatalog> voices,
                                                   std::shared_ptr<Clock> clock, const CommandLine& commandLine)
    : voices_(std::move(voices))
    , coordinator_(std::make_shared<VoiceCatalogRequestCoordinator>(clock))
    , diagnostics_(VoiceCatalogRequestDiagnostics::fromCommandLine(commandLine))
    , selectionDiagnostics_(clock)
    , changeStream_(voices_)
    , channel_(messenger, channelName)
    , changesChannel_(messenger, changesChannelName)
{
    // The one read on the UI thread, so that the library's first request finds a list.
    coordinator_->warm(readerOf(voices_));
    channel_.setHandler(
        [this](const engine::MethodCall& call, engine::MethodReply reply) { handle(call, std::move(reply)); });
    changesChannel_.setStreamHandler(engine::StreamHandler{
        .onListen = [this](engine::EventSink sink) -> std::optional<engine::ChannelError> {
            changeStream_.listen(std::move(sink));
            return std::nullopt;
        },
        .onCancel = [this] { changeStream_.cancel(); },
    });
}

void SystemVoiceCatalogBridge::handle(const engine::MethodCall& call, engine::MethodReply reply)
{
    if (call.method == names::loadInstalledVoices) {
        loadInstalledVoices(std::move(reply), VoiceCatalogRequestTrigger::initial);
    } else if (call.method == names::refreshInstalledVoices) {
        const std::optional<VoiceCatalogRequestTrigger> trigger = call.arguments.isString()
            ? memberNamed<VoiceCatalogRequestTrigger>(call.arguments.toString())
            : std::nullopt;
        // Wrong argument type, unrecognised name and "initial" share one error. "initial" is
        // refused because it would be answered from the cache, which is not a refresh.
        if (!trigger || *trigger == VoiceCatalogRequestTrigger::initial)
            reply.error(invalidRefreshTriggerCode, invalidRefreshTriggerMessage);
        else
            loadInstalledVoices(std::move(reply), *trigger);
    } else if (call.method == names::isCatalogDiagnosticEnabled) {
        reply.success(diagnostics_->isEnabled());
    } else if (call.method == names::recordVoiceHandoffDiagnostic) {
        if (!call.arguments.isString()) {
            reply.error(invalidHandoffDiagnosticCode, invalidHandoffDiagnosticMessage);
            return;
        }
        // Success means only that the argument was a string: recordHandoff() drops unknown names,
        // and every name while disabled, without telling the caller.
        diagnostics_->recordHandoff(call.arguments.toString());
        reply.success();
    } else if (call.method == names::recordVoiceSelectionDiagnostic) {
        if (!call.arguments.isMap()) {
            reply.error(invalidSelectionDiagnosticCode, invalidSelectionDiagnosticMessage);
            return;
        }
        // As above, a map without a text "event" is dropped inside record() and still gets a
        // success.
        selectionDiagnostics_.record(call.arguments.toMap());
        reply.success();
    } else if (call.method == names::openDownloadSettings) {
        if (voices_->openDownloadSettings())
            reply.success();
        else
            reply.error(settingsOpenFailedCode, settingsOpenFailedMessage);
    } else {
        reply.notImplemented();
    }
}

void SystemVoiceCatalogBridge::loadInstalledVoices(engine::MethodReply reply, VoiceCatalogRequestTrigger trigger)
{
    runDetached(answerCatalogRequest(coordinator_, diagnostics_, readerOf(voices_), trigger, std::move(reply)),
                QStringLiteral("system_voice_catalog_bridge.loadInstalledVoices"));
}

} // namespace kelmora::host
