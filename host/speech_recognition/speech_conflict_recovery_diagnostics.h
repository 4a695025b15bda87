#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace kelmora::host {

// Writes the record of speech start conflicts, "speech-conflict-recovery.json" in the
// application's support folder (and, for automated runs, the same bytes at a second place):
// {"kind": "speech_conflict_recovery", "attempts": every entry of this process, oldest first}.
// Each write replaces the whole file off the UI thread; a failed write is dropped and never
// reaches the caller.
class SpeechConflictRecoveryDiagnostics {
public:
    static inline const QString fileName = QStringLiteral("speech-conflict-recovery.json");

    // The production path is fixed now, under the support folder of this moment.
    explicit SpeechConflictRecoveryDiagnostics(std::optional<QString> observerPath);

    const QString& productionPath() const { return productionPath_; }

    // `attempts` is a JSON list of entries.
    void write(const json::Json& attempts) const;

private:
    static void writeTo(const QString& path, const QByteArray& bytes);

    const QString productionPath_;
    const std::optional<QString> observerPath_;
};

} // namespace kelmora::host
