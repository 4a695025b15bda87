/*
 * Appends one JSON record to a journal for each diagnostic saved, holding the reply before and
 * after its question was separated. Earlier records stay, unlike in the profile-extraction file,
 * which each save replaces.
 */
#include "app/conversation/diagnostics/question_paragraph_guard_diagnostic_store.h"

#include "app/core/diagnostics/diagnostic_record_values.h"

#include <QDir>

namespace kelmora {

json::Json QuestionParagraphGuardDiagnostic::toJson() const
{
    json::Json record = json::Json::object();
    record["event"] = "question_paragraph_separated";
    record["conversationId"] = json::toUtf8(conversationId);
    record["requestId"] = json::toUtf8(requestId);
    record["tutorId"] = json::toUtf8(tutorId);
    record["replyBefore"] = json::toUtf8(replyBefore);
    record["replyAfter"] = json::toUtf8(replyAfter);
    return record;
}

FileQuestionParagraphGuardDiagnosticStore::FileQuestionParagraphGuardDiagnosticStore(QString folder)
    : journal_(QDir(folder).filePath(fileName))
{
}

QCoro::Task<void> FileQuestionParagraphGuardDiagnosticStore::save(QuestionParagraphGuardDiagnostic diagnostic)
{
    auto appending = journal_.append(diagnostic.toJson());
    // Nothing is caught here, so a failed append reaches whoever awaits the save.
    co_await std::move(appending);
}

} // namespace kelmora
