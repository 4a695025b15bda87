#pragma once

#include "base/clock.h"
#include "base/clock_timer.h"
#include "engine/channel_value.h"
#include "engine/host_method_channel.h"
#include "host/application/command_line.h"
#include "host/e2e_setup_boundary/controlled_event_stream.h"
#include "host/e2e_setup_boundary/setup_e2e_debug_state.h"
#include "host/e2e_setup_boundary/setup_e2e_profile.h"
#include "host/platform/voice_catalog/voice_catalog.h"
#include "host/speech_recognition/speech_recognition_bridge.h"

#include <QFileSystemWatcher>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace kelmora::host {

// The boundary of an automated end-to-end run, made at start-up from "--e2e-setup-boundary="
// (or a fresh pending permission recovery): the profile's scripted answers for the twins of the
// audio channels and for the speech recognition bridge's hooks, and a stop result held behind
// the gate file of "--e2e-stt-gate=" until the harness writes "release" into it.
class SetupE2EBoundaryAdapter : public std::enable_shared_from_this<SetupE2EBoundaryAdapter> {
public:
    static inline const QString gateOpenFailedCode = QStringLiteral("e2e_gate_open_failed");
    static inline const QString releaseWord = QStringLiteral("release");
    static constexpr std::chrono::milliseconds snapshotInterval{100};
    static constexpr int snapshotBudget = 6;

    // None in an ordinary run: no switch and no fresh recovery, a switch given twice, or a
    // profile that names nothing. The pending recovery is taken in every case.
    static std::shared_ptr<SetupE2EBoundaryAdapter>
    fromCommandLine(const CommandLine& commandLine, const SetupE2EDebugState& debugState, std::shared_ptr<Clock> clock);

    SetupE2EProfile profile() const { return profile_; }
    // Absolute; none without the switch or with an empty value.
    const std::optional<QString>& gatePath() const { return gatePath_; }
    // The gate's path with ".receipt.json" added.
    std::optional<QString> receiptPath() const;
    bool isPermissionRecoveryRestart() const { return isPermissionRecoveryRestart_; }
    bool inheritsAccessibilityBridge() const { return inheritsAccessibilityBridge_; }

    // Scripted answers; the first three count their calls.
    bool microphoneAuthorized();
    std::optional<QString> microphoneStartErrorCode();
    std::optional<QString> speechStartErrorCode();
    QString speechTranscript() const { return scriptedTranscriptOf(profile_); }
    bool speechRecognitionAuthorized() const;
    QString microphonePermissionStatus() const;
    QString speechRecognitionPermissionStatus() const;

    // The voice catalogue of this run: the gate file's voice list over the system's for the two
    // voice-catalogue profiles with a gate, the system's otherwise.
    std::shared_ptr<platform::VoiceCatalog> voiceCatalog(std::shared_ptr<platform::VoiceCatalog> system) const;

    // The hooks of the real speech recognition bridge in this run, when the bridge serves it.
    SpeechRecognitionHooks speechRecognitionHooks();

    ControlledEventStream& microphoneEvents() { return microphoneEvents_; }
    ControlledEventStream& speechEvents() { return speechEvents_; }

    // Holds a stop answer until the gate says "release"; receipts beside the gate tell the
    // harness that it is held and then released.
    void hold(const engine::ChannelValue& finalResult, const engine::MethodReply& reply);
    // Stops the partial updates of a held stop; the stop stays held.
    void stopSnapshots() { snapshotTimer_.stop(); }

private:
    SetupE2EBoundaryAdapter(SetupE2EProfile profile, std::optional<QString> gatePath, bool isPermissionRecoveryRestart,
                            bool inheritsAccessibilityBridge, std::shared_ptr<Clock> clock);

    void writeReceipt(bool released) const;
    void gateChanged();
    void release(const QByteArray& gateContent);
    void sendSnapshot();

    const SetupE2EProfile profile_;
    const std::optional<QString> gatePath_;
    const bool isPermissionRecoveryRestart_;
    const bool inheritsAccessibilityBridge_;
    qint64 microphonePermissionChecks_ = 0;
    qint64 microphoneStartAttempts_ = 0;
    qint64 speechStartAttempts_ = 0;
    ControlledEventStream microphoneEvents_;
    ControlledEventStream speechEvents_;
    std::optional<engine::MethodReply> heldStopReply_;
    engine::ChannelValue heldStopResult_;
    std::unique_ptr<QFileSystemWatcher> gateWatch_;
    ClockTimer snapshotTimer_;
    int snapshotsLeft_ = 0;
};

} // namespace kelmora::host
