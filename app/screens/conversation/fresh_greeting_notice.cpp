/*
 * Turns a greeting notice into one line of key=value pairs and writes it to a debug logging
 * category, with the error reduced to its type.
 */
#include "app/screens/conversation/fresh_greeting_notice.h"

#include "base/error_description.h"

namespace kelmora {

Q_LOGGING_CATEGORY(freshGreetingNoticeLog, "kelmora.fresh_greeting_notice")

QString freshGreetingNoticeLine(const FreshGreetingNotice& notice)
{
    const QString errorType = notice.error ? ErrorDescription::of(notice.error).errorType : QStringLiteral("none");
    // One arg() call fills all four places, so a value that itself contains "%1" is not
    // substituted again.
    return QStringLiteral("event=%1 tutor=%2 stage=%3 error_type=%4")
        .arg(notice.event, notice.tutorId, notice.stage, errorType);
}

void logFreshGreetingNotice(const FreshGreetingNotice& notice)
{
    qCDebug(freshGreetingNoticeLog).noquote() << freshGreetingNoticeLine(notice);
}

} // namespace kelmora
