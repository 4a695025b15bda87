#pragma once

#include "base/json_lines_journal.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

// A correction the correction guard dropped.
struct TutorCorrectionGuardDiagnostic {
    QString conversationId{};
    // The tutor reply request's id.
    QString requestId{};
    // "identical", "same_words" or "multi_sentence".
    QString reason{};
    QString userMessage{};
    QString correctionEnglishForm{};
    std::optional<QString> correctionExplanation{};

    json::Json toJson() const;
};

class TutorCorrectionGuardDiagnosticStore {
public:
    virtual ~TutorCorrectionGuardDiagnosticStore() = default;
    virtual QCoro::Task<void> save(TutorCorrectionGuardDiagnostic diagnostic) = 0;
};

// "tutor-correction-guard-diagnostic.jsonl" in the folder, one record a line.
class FileTutorCorrectionGuardDiagnosticStore final : public TutorCorrectionGuardDiagnosticStore {
public:
    static inline const QString fileName = QStringLiteral("tutor-correction-guard-diagnostic.jsonl");

    explicit FileTutorCorrectionGuardDiagnosticStore(QString folder);
    QCoro::Task<void> save(TutorCorrectionGuardDiagnostic diagnostic) override;

private:
    JsonLinesJournal journal_;
};

} // namespace kelmora
