/*
 * Passes the class name to Error as the exception's text.
 */
#include "app/conversation/client/daily_limit_blocked_exception.h"

namespace kelmora {

DailyLimitBlockedException::DailyLimitBlockedException()
    : Error(QStringLiteral("DailyLimitBlockedException"))
{
}

} // namespace kelmora
