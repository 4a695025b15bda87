/*
 * Builds the exception's text from the failure's code and reads an HTTP status back out of codes
 * such as http_503.
 */
#include "app/conversation/client/language_model_exception.h"

namespace kelmora {

LanguageModelException::LanguageModelException(LanguageModelFailure failure)
    : Error(QStringLiteral("LanguageModelException(%1)").arg(failure.code))
    , failure_(std::move(failure))
{
}

std::optional<int> LanguageModelException::statusOfHttpCode(const QString& code)
{
    // Eight characters leave exactly three after the prefix, so the number built below stays
    // within 0 to 999.
    if (code.size() != 8 || !code.startsWith(QLatin1String("http_")))
        return std::nullopt;
    int status = 0;
    for (const QChar digit : QStringView(code).mid(5)) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        status = status * 10 + (digit.unicode() - u'0');
    }
    return status;
}

} // namespace kelmora
