#pragma once

#include "base/json_lines_journal.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora {

// A reply whose question the question paragraph guard moved into a paragraph of its own.
struct QuestionParagraphGuardDiagnostic {
    QString conversationId{};
    QString requestId{};
    QString tutorId{};
    QString replyBefore{};
    QString replyAfter{};

    json::Json toJson() const;
};

class QuestionParagraphGuardDiagnosticStore {
public:
    virtual ~QuestionParagraphGuardDiagnosticStore() = default;
    virtual QCoro::Task<void> save(QuestionParagraphGuardDiagnostic diagnostic) = 0;
};

// "question-paragraph-guard-diagnostic.jsonl" in the folder, one record a line.
class FileQuestionParagraphGuardDiagnosticStore final : public QuestionParagraphGuardDiagnosticStore {
public:
    static inline const QString fileName = QStringLiteral("question-paragraph-guard-diagnostic.jsonl");

    explicit FileQuestionParagraphGuardDiagnosticStore(QString folder);
    QCoro::Task<void> save(QuestionParagraphGuardDiagnostic diagnostic) override;

private:
    JsonLinesJournal journal_;
};

} // namespace kelmora
