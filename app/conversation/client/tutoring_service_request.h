#pragma once

#include <QDate>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace kelmora {

// The tutoring service's base URL, ending in "/api", fixed when the application is built.
QUrl tutoringServiceBaseUrl();

// "2025-01-09": the X-KL-Local-Date form of a day.
QString localDateText(const QDate& day);

// A request to the tutoring service with the headers every call carries: Content-Type JSON
// with charset utf-8, X-KL-Device and X-KL-Local-Date.
QNetworkRequest tutoringServiceRequest(const QUrl& url, const QString& deviceIdentifierHash, const QDate& localDate);

} // namespace kelmora
