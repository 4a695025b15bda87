/*
 * Supplies what a call to the tutoring service needs: the base URL compiled in through a macro,
 * and a request whose device and date headers are filled from the caller's values.
 */
#include "app/conversation/client/tutoring_service_request.h"

namespace kelmora {

QUrl tutoringServiceBaseUrl()
{
    return QUrl(QStringLiteral(KELMORA_TUTORING_SERVICE_URL));
}

QString localDateText(const QDate& day)
{
    // An invalid QDate has year, month and day 0, so it gives "0000-00-00" instead of failing.
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QNetworkRequest tutoringServiceRequest(const QUrl& url, const QString& deviceIdentifierHash, const QDate& localDate)
{
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    request.setRawHeader(QByteArrayLiteral("X-KL-Device"), deviceIdentifierHash.toLatin1());
    request.setRawHeader(QByteArrayLiteral("X-KL-Local-Date"), localDateText(localDate).toLatin1());
    return request;
}

} // namespace kelmora
