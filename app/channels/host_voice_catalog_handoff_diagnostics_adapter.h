#pragma once

#include "app/channels/contracts/voice_catalog_handoff_diagnostics.h"
#include "base/serial_chain.h"
#include "engine/method_channel.h"

#include <QStringList>

#include <memory>

namespace kelmora {

// Hands the voice hand-off events and the voice selection records to the host over
// kelmora/system_voice_catalog. Hand-off events are sent only while recording and only when
// the host says its catalogue diagnostics are on; events recorded before it has said so wait
// (at most twelve). Every write goes through one chain, in call order, one at a time; a host
// error or a missing handler is ignored, so nothing here ever disturbs the onboarding.
class HostVoiceCatalogHandoffDiagnosticsAdapter final : public VoiceCatalogHandoffDiagnostics {
public:
    static constexpr qsizetype maximumPendingEvents = 12;

    explicit HostVoiceCatalogHandoffDiagnosticsAdapter(engine::Messenger& messenger);

    void initialize() override;
    void begin() override;
    void record(const QString& event) override;
    void complete() override;
    void recordVoiceSelection(const VoiceSelectionRecord& record) override;

private:
    QCoro::Task<void> checkEnablement();
    void write(QString method, engine::ChannelValue argument);

    std::shared_ptr<engine::MethodChannel> channel_;
    SerialChain writeChain_;
    QStringList pendingEvents_;
    bool checkStarted_ = false;
    bool resolved_ = false;
    bool enabled_ = false;
    bool recording_ = false;
};

} // namespace kelmora
