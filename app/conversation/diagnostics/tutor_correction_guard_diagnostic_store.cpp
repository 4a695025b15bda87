/*
 * Turns a correction the guard dropped into one flat JSON record and appends it to a JSON Lines
 * journal, whose path is fixed when the store is built.
 */
#include "app/conversation/diagnostics/tutor_correction_guard_diagnostic_store.h"

#include "app/core/diagnostics/diagnostic_record_values.h"

#include <QDir>

namespace kelmora {

json::Json TutorCorrectionGuardDiagnostic::toJson() const
{
    json::Json record = json::Json::object();
    record["event"] = "correction_rejected";
    record["conversationId"] = json::toUtf8(conversationId);
    record["requestId"] = json::toUtf8(requestId);
    record["reason"] = json::toUtf8(reason);
    record["userMessage"] = json::toUtf8(userMessage);
    record["correctionEnglishForm"] = json::toUtf8(correctionEnglishForm);
    // The explanation is the one optional value, yet its key is written either way, so each record
    // has the same seven keys.
    record["correctionExplanation"] = textOrNull(correctionExplanation);
    return record;
}

FileTutorCorrectionGuardDiagnosticStore::FileTutorCorrectionGuardDiagnosticStore(QString folder)
    : journal_(QDir(folder).filePath(fileName))
{
}

QCoro::Task<void> FileTutorCorrectionGuardDiagnosticStore::save(TutorCorrectionGuardDiagnostic diagnostic)
{
    auto appending = journal_.append(diagnostic.toJson());
    co_await std::move(appending);
}

} // namespace kelmora
