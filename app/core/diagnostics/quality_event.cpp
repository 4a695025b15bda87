#include "app/core/diagnostics/quality_event.h"

namespace kelmora {

QString toWire(QualityEventKind kind)
{
    switch (kind) {
    case QualityEventKind::unhandledUiError:
        return QStringLiteral("unhandled_ui_error");
    case QualityEventKind::tutorReplyFailure:
        return QStringLiteral("tutor_reply_failure");
    case QualityEventKind::speechRecognitionFailure:
        return QStringLiteral("speech_recognition_failure");
    case QualityEventKind::dailyLimitReached:
        return QStringLiteral("daily_limit_reached");
    }
    Q_UNREACHABLE();
}

} // namespace kelmora
