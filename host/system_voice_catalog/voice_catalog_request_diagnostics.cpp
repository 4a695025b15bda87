/*
 * Tracks voice list requests and hand-off events in memory and turns both into one JSON document
 * after each change. begin() adds a pending receipt and returns the id by which finish() finds it
 * again, so a request that doesn't finish stays visible as pending. Nothing here locks the lists,
 * so calls have to come from one thread.
 */
#include "host/system_voice_catalog/voice_catalog_request_diagnostics.h"

#include "base/app_support_paths.h"
#include "base/detached_task.h"
#include "host/diagnostic_files/diagnostic_json_file.h"

#include <QChar>

namespace kelmora::host {

VoiceCatalogRequestDiagnostics::VoiceCatalogRequestDiagnostics(std::optional<QString> outputPath)
    : outputPath_(std::move(outputPath))
{
}

// The id becomes part of a file path, so only listed kinds of character pass, which keeps out "/"
// and ".". For example, "run-12" is accepted and "../a" is refused at its first character.
bool VoiceCatalogRequestDiagnostics::isAcceptedReceiptId(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (qsizetype index = 0; index < id.size(); ++index) {
        char32_t scalar = id.at(index).unicode();
        // Characters beyond U+FFFF take two UTF-16 units and must be joined before their category
        // can be tested; half a pair is refused. The extra increment steps over the low half.
        if (QChar::isHighSurrogate(scalar)) {
            if (index + 1 == id.size() || !id.at(index + 1).isLowSurrogate())
                return false;
            scalar = QChar::surrogateToUcs4(id.at(index), id.at(index + 1));
            ++index;
        } else if (QChar::isLowSurrogate(scalar)) {
            return false;
        }
        // Marks are let through for letters written as a base and an accent: "e" followed by
        // U+0301 is two code points, and the second is not a letter.
        const bool mark = QChar::category(scalar) == QChar::Mark_NonSpacing
            || QChar::category(scalar) == QChar::Mark_SpacingCombining
            || QChar::category(scalar) == QChar::Mark_Enclosing;
        if (!(QChar::isLetterOrNumber(scalar) || mark || scalar == U'-'))
            return false;
    }
    return true;
}

std::shared_ptr<VoiceCatalogRequestDiagnostics>
VoiceCatalogRequestDiagnostics::fromCommandLine(const CommandLine& commandLine)
{
    const std::optional<QString> id = commandLine.firstValueOf(switches::catalogDiagnosticReceiptId);
    const QString folder = kelmoraSupportDirectory();
    std::optional<QString> path;
    // A missing or refused id, or no support folder, leaves the path unset: the diagnostics are
    // then disabled without an error.
    if (id && isAcceptedReceiptId(*id) && !folder.isEmpty())
        path = folder + u'/' + folderName + u'/' + *id + QStringLiteral(".json");
    return std::make_shared<VoiceCatalogRequestDiagnostics>(std::move(path));
}

VoiceCatalogRequestDiagnostics::Request VoiceCatalogRequestDiagnostics::begin(VoiceCatalogRequestTrigger trigger,
                                                                              bool cacheHit)
{
    // Numbers start at 1 and are not reused by this object, so the id of a trimmed receipt can't
    // match a later one.
    const QString id = QString::number(++lastRequest_);
    receipts_.append(Receipt{
        .id = id, .trigger = trigger, .cacheHit = cacheHit, .terminal = QStringLiteral("pending"), .voiceCount = 0});
    trimAndWrite();
    return Request{id};
}

void VoiceCatalogRequestDiagnostics::finish(const Request& request, Terminal terminal, qsizetype voiceCount)
{
    const auto receipt = std::find_if(receipts_.begin(), receipts_.end(),
                                      [&](const Receipt& candidate) { return candidate.id == request.id; });
    // With 16 receipts kept, request 1 is gone as soon as request 17 begins, and finishing it then
    // has nothing to update.
    if (receipt == receipts_.end())
        return;
    receipt->terminal = terminal == Terminal::snapshot ? QStringLiteral("snapshot") : QStringLiteral("timeout");
    receipt->voiceCount = voiceCount;
    trimAndWrite();
}

void VoiceCatalogRequestDiagnostics::recordHandoff(const QString& event)
{
    if (!handoffEventNames.contains(event) || !isEnabled())
        return;
    // The number is taken only for accepted events, so ignored ones leave no gaps. After 14
    // accepted events the list holds 3 to 14, which shows that two were trimmed.
    handoffEvents_.append(HandoffEvent{.sequence = ++lastHandoffEvent_, .event = event});
    trimAndWrite();
}

void VoiceCatalogRequestDiagnostics::trimAndWrite()
{
    // Trimming comes before the path check, so the receipts stay bounded even when no file is
    // written.
    while (receipts_.size() > maximumReceipts)
        receipts_.removeFirst();
    while (handoffEvents_.size() > maximumHandoffEvents)
        handoffEvents_.removeFirst();
    if (!outputPath_)
        return;

    json::Json requests = json::Json::array();
    for (const Receipt& receipt : receipts_) {
        requests.push_back(json::Json{{"request_id", json::toUtf8(receipt.id)},
                                      {"trigger", json::toUtf8(memberName(receipt.trigger))},
                                      {"cache", receipt.cacheHit ? "hit" : "miss"},
                                      {"terminal", json::toUtf8(receipt.terminal)},
                                      {"voice_count", qint64(receipt.voiceCount)}});
    }
    json::Json handoffs = json::Json::array();
    for (const HandoffEvent& handoff : handoffEvents_)
        handoffs.push_back(json::Json{{"sequence", handoff.sequence}, {"event", json::toUtf8(handoff.event)}});
    const json::Json document{{"schema", json::toUtf8(schema)},
                              {"requests", std::move(requests)},
                              {"voice_handoff_events", std::move(handoffs)}};
    // The document is encoded before the detached write starts, so the file gets the state as of
    // this call, whatever changes later.
    runDetached(replaceDiagnosticFile(*outputPath_, encodeWithSortedKeys(document)),
                QStringLiteral("voice_catalog_request_diagnostics.write"));
}

} // namespace kelmora::host
