#pragma once

#include "base/clock.h"

#include <QString>

#include <memory>
#include <optional>

namespace kelmora::host {

// The caller's names for one utterance, carried into the trace and the log.
struct SpeechOperationTag {
    std::optional<QString> operationId;
    std::optional<qint64> partIndex;
};

// A short, always-on record of what speech synthesis did and when: the newest 80 events in
// "speech-synthesis-trace.json" of the application's folder, rewritten whole on every event off
// the UI thread, in recording order. Nothing reads it back; it never reports a failure.
class SpeechSynthesisTrace {
public:
    static inline const QString fileName = QStringLiteral("speech-synthesis-trace.json");
    static inline const QString schema = QStringLiteral("speech-synthesis-trace-v1");
    static constexpr int maximumEvents = 80;

    // No path disables the trace.
    SpeechSynthesisTrace(std::optional<QString> outputPath, std::shared_ptr<const Clock> clock);

    // The trace of the running system, in the application's folder as it is now.
    static std::shared_ptr<SpeechSynthesisTrace> production(std::shared_ptr<const Clock> clock);

    void record(const QString& event, const SpeechOperationTag& tag = {});

private:
    std::optional<QString> outputPath_;
    std::shared_ptr<const Clock> clock_;
};

} // namespace kelmora::host
