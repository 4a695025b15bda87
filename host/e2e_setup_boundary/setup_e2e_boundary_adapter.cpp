/*
 * Turns a scripted profile, taken from the command line or from a recovery record, into answers
 * about permissions, start errors, voices and speech hooks. Counters make some of these answers
 * depend on how often they were asked for. A deferred stop goes through hold, which writes a
 * receipt, watches the gate file and sends snapshots on a timer. A change of the gate leads to a
 * background read, and release answers the stop once the content matches.
 */
#include "host/e2e_setup_boundary/setup_e2e_boundary_adapter.h"

#include "base/atomic_file.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"
#include "base/json.h"
#include "host/e2e_setup_boundary/controlled_speech_attempt_runner.h"
#include "host/e2e_setup_boundary/controlled_voice_catalog_extras.h"

#include <QFileInfo>

namespace kelmora::host {
namespace {

const QString authorizedStatus = QStringLiteral("authorized");
const QString deniedStatus = QStringLiteral("denied");

// Takes its arguments by value because the write goes on after the caller has returned.
QCoro::Task<void> replaceIgnoringFailure(QString path, QByteArray bytes)
{
    try {
        co_await replaceFileInBackground(std::move(path), std::move(bytes));
    } catch (const Error&) {
        // A receipt that cannot be written changes nothing of the held stop.
    }
}

} // namespace

std::shared_ptr<SetupE2EBoundaryAdapter> SetupE2EBoundaryAdapter::fromCommandLine(const CommandLine& commandLine,
                                                                                  const SetupE2EDebugState& debugState,
                                                                                  std::shared_ptr<Clock> clock)
{
    // Fetched ahead of every early return, so this call is made even when no adapter comes out of
    // the launch.
    const std::optional<SetupE2EDebugState::PendingRecovery> recovery = debugState.takePendingRecovery();
    const std::optional<SetupE2EProfile> storedProfile
        = recovery ? setupE2EProfileNamed(recovery->profile) : std::nullopt;
    const QStringList profiles = commandLine.valuesOf(switches::e2eSetupBoundary);
    const QStringList gates = commandLine.valuesOf(switches::e2eSttGate);
    // A repeated switch leaves the choice open, so there is no adapter at all, not even from a
    // recovery record.
    if (profiles.size() > 1 || gates.size() > 1)
        return nullptr;
    const std::optional<SetupE2EProfile> switchedProfile
        = profiles.isEmpty() ? std::nullopt : setupE2EProfileNamed(profiles.first());
    // The switch wins over the record; the record serves when the switch is missing or names no
    // known profile.
    const std::optional<SetupE2EProfile> profile = switchedProfile ? switchedProfile : storedProfile;
    if (!profile)
        return nullptr;
    std::optional<QString> gatePath;
    // Made absolute because the path is later compared with the watcher's file list and must not
    // depend on the working directory. An empty switch value counts as no gate.
    if (!gates.isEmpty() && !gates.first().isEmpty())
        gatePath = QFileInfo(gates.first()).absoluteFilePath();
    // Any profile switch, even beside a record, makes this an ordinary run. A stored profile
    // exists only with a record, so the test also guards the access to the record below.
    const bool isRecovery = storedProfile.has_value() && profiles.isEmpty();
    // Owned by a shared pointer from the start, since the hooks and the gate reading rely on
    // weak_from_this.
    return std::shared_ptr<SetupE2EBoundaryAdapter>(new SetupE2EBoundaryAdapter(
        *profile, std::move(gatePath), isRecovery, isRecovery && recovery->accessibilityMark, std::move(clock)));
}

SetupE2EBoundaryAdapter::SetupE2EBoundaryAdapter(SetupE2EProfile profile, std::optional<QString> gatePath,
                                                 bool isPermissionRecoveryRestart, bool inheritsAccessibilityBridge,
                                                 std::shared_ptr<Clock> clock)
    : profile_(profile)
    , gatePath_(std::move(gatePath))
    , isPermissionRecoveryRestart_(isPermissionRecoveryRestart)
    , inheritsAccessibilityBridge_(inheritsAccessibilityBridge)
    , snapshotTimer_(std::move(clock))
{
}

std::optional<QString> SetupE2EBoundaryAdapter::receiptPath() const
{
    if (!gatePath_)
        return std::nullopt;
    // A gate "/tmp/gate" has the receipt "/tmp/gate.receipt.json". It lies in the folder that hold
    // watches, so writing it can itself set off a read of the gate.
    return *gatePath_ + QStringLiteral(".receipt.json");
}

bool SetupE2EBoundaryAdapter::microphoneAuthorized()
{
    // After a permission recovery every check passes, whatever the profile says, and the counter
    // stays as it is.
    if (isPermissionRecoveryRestart_)
        return true;
    const qint64 check = ++microphonePermissionChecks_;
    switch (profile_) {
    case SetupE2EProfile::microphonePermissionDenied:
    case SetupE2EProfile::microphonePermissionRevokedAfterStartup:
        return false;
    case SetupE2EProfile::speechMicrophonePermissionDenied:
        // Passes the first check and fails from the second on.
        return check == 1;
    default:
        return true;
    }
}

// None means that the start succeeds. Each call counts as an attempt: with a profile that fails
// once, call 1 gives the code and call 2 none.
std::optional<QString> SetupE2EBoundaryAdapter::microphoneStartErrorCode()
{
    const qint64 attempt = ++microphoneStartAttempts_;
    const QString unavailable = QStringLiteral("microphone_device_unavailable");
    switch (profile_) {
    case SetupE2EProfile::microphoneDeviceUnavailable:
        return unavailable;
    case SetupE2EProfile::microphoneDeviceUnavailableOnce:
        return attempt == 1 ? std::optional(unavailable) : std::nullopt;
    case SetupE2EProfile::microphoneInputBusy:
        return SpeechRecognitionBridge::inputBusyCode;
    case SetupE2EProfile::microphoneInputBusyOnce:
        return attempt == 1 ? std::optional(SpeechRecognitionBridge::inputBusyCode) : std::nullopt;
    case SetupE2EProfile::microphoneNativeError:
        return SpeechRecognitionBridge::invalidAudioFormatCode;
    default:
        return std::nullopt;
    }
}

std::optional<QString> SetupE2EBoundaryAdapter::speechStartErrorCode()
{
    const qint64 attempt = ++speechStartAttempts_;
    // For example, 1107 gives "speech_native_error.kAFAssistantErrorDomain.1107".
    const auto assistantError
        = [](int code) { return QStringLiteral("speech_native_error.kAFAssistantErrorDomain.%1").arg(code); };
    switch (profile_) {
    // This profile blocks both inputs: microphoneStartErrorCode gives the same code for it, on
    // every attempt.
    case SetupE2EProfile::microphoneInputBusy:
        return SpeechRecognitionBridge::inputBusyCode;
    case SetupE2EProfile::speechRecognizerUnavailable:
        return attempt == 1 ? std::optional(SpeechRecognitionBridge::recognizerUnavailableCode) : std::nullopt;
    case SetupE2EProfile::speechNativeError:
        return QStringLiteral("speech_native_error.controlled.1");
    case SetupE2EProfile::speechConfigurationAssets:
        return QStringLiteral("speech_native_error.kLSRErrorDomain.102");
    case SetupE2EProfile::speechConfigurationDictation:
        return QStringLiteral("speech_native_error.kLSRErrorDomain.201");
    case SetupE2EProfile::speechTransientConflict:
        return attempt == 1 ? std::optional(assistantError(1100)) : std::nullopt;
    case SetupE2EProfile::speechTransientConflictTwice:
        return attempt <= 3 ? std::optional(assistantError(1100)) : std::nullopt;
    case SetupE2EProfile::speechTransientInvalidated:
        return attempt == 1 ? std::optional(assistantError(1101)) : std::nullopt;
    case SetupE2EProfile::speechTransientInterrupted:
        return attempt == 1 ? std::optional(assistantError(1107)) : std::nullopt;
    case SetupE2EProfile::speechTransientFailure:
        return attempt == 1 ? std::optional(assistantError(203)) : std::nullopt;
    default:
        return std::nullopt;
    }
}

bool SetupE2EBoundaryAdapter::speechRecognitionAuthorized() const
{
    return isPermissionRecoveryRestart_ || profile_ != SetupE2EProfile::speechPermissionDenied;
}

QString SetupE2EBoundaryAdapter::microphonePermissionStatus() const
{
    // Looks at the one denied profile and counts nothing. For the profile revoked after startup
    // the status therefore stays authorized while microphoneAuthorized answers false.
    const bool denied = !isPermissionRecoveryRestart_ && profile_ == SetupE2EProfile::microphonePermissionDenied;
    return denied ? deniedStatus : authorizedStatus;
}

QString SetupE2EBoundaryAdapter::speechRecognitionPermissionStatus() const
{
    // Derived from the authorization answer, so the two cannot disagree.
    return speechRecognitionAuthorized() ? authorizedStatus : deniedStatus;
}

std::shared_ptr<platform::VoiceCatalog>
SetupE2EBoundaryAdapter::voiceCatalog(std::shared_ptr<platform::VoiceCatalog> system) const
{
    const bool controlled
        = profile_ == SetupE2EProfile::voiceCatalogExtras || profile_ == SetupE2EProfile::voiceCatalogControlled;
    // The gate path doubles as the path of the voice file, so without it even the two voice
    // profiles get the system's catalogue unchanged.
    if (!controlled || !gatePath_)
        return system;
    return std::make_shared<ControlledVoiceCatalogExtras>(*gatePath_, std::move(system));
}

SpeechRecognitionHooks SetupE2EBoundaryAdapter::speechRecognitionHooks()
{
    // This profile gets the forced failure alone, with no scripted start codes, receipt path or
    // attempt runner.
    if (speechChannelServerOf(profile_) == SpeechChannelServer::liveBridgeWithForcedFailure)
        return SpeechRecognitionHooks{.forcedFirstAttemptFailure = true};
    // The hooks may outlive the adapter. Once it is gone the start hook answers none, which means
    // no scripted error.
    const std::weak_ptr<SetupE2EBoundaryAdapter> adapter = weak_from_this();
    SpeechRecognitionHooks hooks{
        .controlledStartErrorCode = [adapter]() -> std::optional<QString> {
            const std::shared_ptr<SetupE2EBoundaryAdapter> self = adapter.lock();
            return self ? self->speechStartErrorCode() : std::nullopt;
        },
        .controlledReceiptPath = receiptPath(),
    };
    // With 4, attempts 1 to 4 fail and attempt 5 gives the transcript. With 0 no runner is set.
    const qint64 failures = profile_ == SetupE2EProfile::speechStopTransientOnce ? 1
        : profile_ == SetupE2EProfile::speechStopTransientFour                   ? 4
                                                                                 : 0;
    if (failures > 0) {
        // The transcript is copied when the hooks are built, so the factory does not need the
        // adapter; each call makes a fresh runner.
        hooks.controlledAttemptRunner = [failures, transcript = speechTranscript()] {
            return std::make_shared<ControlledSpeechAttemptRunner>(failures, transcript);
        };
    }
    return hooks;
}

// The write runs in the background and nobody waits for it; without a gate path nothing is
// written.
void SetupE2EBoundaryAdapter::writeReceipt(bool released) const
{
    if (const std::optional<QString> receipt = receiptPath()) {
        const json::Json content{{"ready", true}, {"released", released}};
        runDetached(replaceIgnoringFailure(*receipt, json::encode(content)), QStringLiteral("e2e_boundary.receipt"));
    }
}

void SetupE2EBoundaryAdapter::hold(const engine::ChannelValue& finalResult, const engine::MethodReply& reply)
{
    writeReceipt(false);
    auto watch = std::make_unique<QFileSystemWatcher>();
    // The gate file must already exist, as a missing path cannot be watched. The new watch is
    // still local here, so a failure leaves an earlier held stop and its watch untouched.
    if (!gatePath_ || !watch->addPath(*gatePath_)) {
        reply.error(gateOpenFailedCode);
        return;
    }
    // The folder too, so that a gate the harness replaces or writes anew is still seen.
    watch->addPath(QFileInfo(*gatePath_).absolutePath());
    // An earlier held stop is answered with the same result rather than never.
    if (heldStopReply_)
        heldStopReply_->success(heldStopResult_);
    heldStopReply_ = reply;
    heldStopResult_ = finalResult;
    // The raw pointer holds because the adapter owns the watcher: when the adapter goes, the
    // watcher and its connections go too.
    const auto changed = [this](const QString&) {
        runGuarded(QStringLiteral("e2e_boundary.gate_changed"), [this] { gateChanged(); });
    };
    QObject::connect(watch.get(), &QFileSystemWatcher::fileChanged, watch.get(), changed);
    QObject::connect(watch.get(), &QFileSystemWatcher::directoryChanged, watch.get(), changed);
    gateWatch_ = std::move(watch);

    // Each held stop starts with the full number of snapshots, whatever an earlier one used up.
    snapshotsLeft_ = snapshotBudget;
    snapshotTimer_.startRepeating(snapshotInterval, [this] { sendSnapshot(); });
}

void SetupE2EBoundaryAdapter::sendSnapshot()
{
    // Tested before sending: with a budget of 3, for instance, three ticks send a snapshot and the
    // fourth stops the timer.
    if (!heldStopReply_ || snapshotsLeft_ <= 0) {
        snapshotTimer_.stop();
        return;
    }
    --snapshotsLeft_;
    speechEvents_.send(engine::ChannelMap{
        {QStringLiteral("transcript"), QStringLiteral("Hello, I want to practice")},
        {QStringLiteral("elapsedMilliseconds"), 1500},
        {QStringLiteral("level"), 0.8},
        {QStringLiteral("peak"), 0.8},
    });
}

void SetupE2EBoundaryAdapter::gateChanged()
{
    // The watch exists only while a stop is held, so a late signal ends here.
    if (!gateWatch_ || !gatePath_)
        return;
    // A file replaced by a rename leaves the watch; it is watched again once it is back.
    if (!gateWatch_->files().contains(*gatePath_))
        gateWatch_->addPath(*gatePath_);
    auto readGate = [adapter = weak_from_this(), path = *gatePath_]() -> QCoro::Task<void> {
        // Shared with the read closure, which fills it during the file work. It stays empty when
        // the file is absent, and then nothing is released.
        auto content = std::make_shared<std::optional<QByteArray>>();
        try {
            std::function<void()> read = [path, content] { *content = readWholeFileIfPresent(path); };
            co_await runFileWork(path, std::move(read));
        } catch (const Error&) {
            co_return; // unreadable now: the next change is looked at again
        }
        // Locked only after the read, so a slow read does not keep the adapter alive.
        const std::shared_ptr<SetupE2EBoundaryAdapter> self = adapter.lock();
        if (self && *content)
            self->release(**content);
    };
    // The captures of a coroutine lambda live in the closure and not in the coroutine's frame, so
    // the closure itself is handed over.
    runDetached(std::move(readGate), QStringLiteral("e2e_boundary.read_gate"));
}

void SetupE2EBoundaryAdapter::release(const QByteArray& gateContent)
{
    // Several changes can start several reads; the first match clears the watch and later ones
    // stop here. The whole content is compared byte for byte, so the word with an extra line break
    // after it does not release the stop.
    if (!gateWatch_ || gateContent != releaseWord.toUtf8())
        return;
    writeReceipt(true);
    snapshotTimer_.stop();
    if (heldStopReply_) {
        heldStopReply_->success(heldStopResult_);
        heldStopReply_.reset();
    }
    // Marks the hold as over and ends the watching, so further changes of the gate have no effect
    // until the next hold.
    gateWatch_.reset();
}

} // namespace kelmora::host
