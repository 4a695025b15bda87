#pragma once

#include "host/application/command_line.h"
#include "host/system_voice_catalog/voice_catalog_request_trigger.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace kelmora::host {

// A receipt of one run's voice list requests (the newest 16) and of the hand-off events the
// library reported on its way from the speech check to the voice choice (the newest 12),
// written to "catalog-diagnostics/<id>.json" of the application's folder only when the host was
// started with "--catalog-diagnostic-receipt-id=<id>". The file is rewritten whole from memory
// at every change; nothing here changes a channel answer.
class VoiceCatalogRequestDiagnostics {
public:
    static inline const QString folderName = QStringLiteral("catalog-diagnostics");
    static inline const QString schema = QStringLiteral("voice-catalog-request-diagnostics-v1");
    static constexpr int maximumReceipts = 16;
    static constexpr int maximumHandoffEvents = 12;
    static inline const QStringList handoffEventNames{
        QStringLiteral("speech_continue"),     QStringLiteral("sync_queue_completed"),
        QStringLiteral("sync_queue_rejected"), QStringLiteral("sync_enter"),
        QStringLiteral("flow_created"),        QStringLiteral("start_called"),
        QStringLiteral("terminal_list"),       QStringLiteral("terminal_settings"),
        QStringLiteral("terminal_error")};

    enum class Terminal { snapshot, timeout };
    struct Request {
        QString id;
    };

    // No path disables the file; the requests are still counted.
    explicit VoiceCatalogRequestDiagnostics(std::optional<QString> outputPath);

    // Enabled by the first receipt id switch when its id is letters, marks, digits and "-" only.
    static std::shared_ptr<VoiceCatalogRequestDiagnostics> fromCommandLine(const CommandLine& commandLine);
    static bool isAcceptedReceiptId(const QString& id);

    bool isEnabled() const { return outputPath_.has_value(); }
    Request begin(VoiceCatalogRequestTrigger trigger, bool cacheHit);
    // A request whose receipt was trimmed away changes nothing.
    void finish(const Request& request, Terminal terminal, qsizetype voiceCount);
    // Names outside the hand-off events are ignored, as is every name while disabled.
    void recordHandoff(const QString& event);

private:
    struct Receipt {
        QString id;
        VoiceCatalogRequestTrigger trigger;
        bool cacheHit = false;
        QString terminal;
        qsizetype voiceCount = 0;
    };
    struct HandoffEvent {
        qint64 sequence = 0;
        QString event;
    };

    void trimAndWrite();

    std::optional<QString> outputPath_;
    qint64 lastRequest_ = 0;
    qint64 lastHandoffEvent_ = 0;
    QList<Receipt> receipts_;
    QList<HandoffEvent> handoffEvents_;
};

} // namespace kelmora::host
