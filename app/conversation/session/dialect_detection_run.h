#pragma once

#include "app/conversation/operations/dialect_detector.h"
#include "app/conversation/session/tutor_reply_failure_records.h"
#include "app/core/model/conversation_turn.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace kelmora {

class ApplicationStateStore;
class Clock;

// One background dialect detection after an exchange of a main conversation. It holds nothing
// of the session that started it, so it may outlive that session.
struct DialectDetectionRun {
    // All three live for the process.
    ApplicationStateStore& store;
    DialectDetector& detector;
    Clock& clock;
    TutorReplyFailureRecords records;
    QString tutorId{};
    DialectDetectionRequest request{};
    // The committed turn the detection was started after.
    ConversationTurn turn{};
    QString requestId{};
    // False once the conversation was cleared since the start: its usage is then not booked.
    std::function<bool()> usageStillBookable;
};

// Asks the detector, books the usage and saves the accepted notes; failures become records and
// never reach the caller.
QCoro::Task<void> runDialectDetection(DialectDetectionRun run);

} // namespace kelmora
