#pragma once

#include <QString>

namespace kelmora {

// What kind of trouble a learner ran into, as the tutoring service counts it.
enum class QualityEventKind {
    unhandledUiError,
    tutorReplyFailure,
    speechRecognitionFailure,
    dailyLimitReached,
};

// The word sent as "kind".
QString toWire(QualityEventKind kind);

// Something that went wrong for the learner; name says what, in the reporter's words.
struct QualityEvent {
    QualityEventKind kind;
    QString name;
};

// Where quality events go. report() returns at once and never throws.
class QualityEventSink {
public:
    virtual ~QualityEventSink() = default;
    virtual void report(const QualityEvent& event) = 0;
};

} // namespace kelmora
