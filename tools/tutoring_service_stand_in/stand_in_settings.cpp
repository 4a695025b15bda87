/*
 * Turns options of the form --name=value into settings and throws ArgumentError at the first that
 * is unknown or out of range. The API key comes from the environment alone, and it is weighed
 * against the upstream URL once all options are read.
 */
#include "tools/tutoring_service_stand_in/stand_in_settings.h"

#include "base/errors.h"

#include <QHostAddress>
#include <QProcessEnvironment>

namespace kelmora::tools {

namespace {

// Both bounds are included. Empty text is not a number and fails like letters do. The caller's
// range also makes its narrowing to a 16-bit port lossless.
qint64 wholeNumber(const QString& name, const QString& text, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum)
        throw ArgumentError(name, QStringLiteral("must be a whole number from %1 to %2").arg(minimum).arg(maximum),
                            text);
    return number;
}

QUrl endpoint(const QString& text)
{
    // Strict parsing refuses malformed text instead of repairing it. The host is checked apart,
    // since a URL can be valid without one.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        throw ArgumentError(QStringLiteral("--upstream"), QStringLiteral("must be an http or https URL"), text);
    return url;
}

// Whether a request to the URL stays on this machine.
bool isLoopback(const QUrl& url)
{
    // A host name gives a null address, which is not loopback, so no name but localhost passes and
    // nothing is looked up.
    return url.host() == u"localhost" || QHostAddress(url.host()).isLoopback();
}

} // namespace

StandInSettings StandInSettings::fromArguments(const QStringList& arguments, const QProcessEnvironment& environment)
{
    StandInSettings settings;
    // Skips the program's name. An option given twice keeps its last value.
    for (const QString& argument : arguments.mid(1)) {
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
        if (name == u"--port")
            settings.port = quint16(wholeNumber(name, value, 1, 65535));
        else if (name == u"--upstream")
            settings.upstreamUrl = endpoint(value);
        else if (name == u"--model")
            settings.upstreamModel = value;
        else if (name == u"--timeout-seconds")
            settings.upstreamTimeout = std::chrono::seconds(wholeNumber(name, value, 1, 3600));
        else if (name == u"--limit-minutes")
            settings.dailyLimit = std::chrono::minutes(wholeNumber(name, value, 0, 24 * 60));
        else
            throw ArgumentError(QStringLiteral("argument"), QStringLiteral("is not an option of the stand-in"),
                                argument);
    }
    // Read after the loop, so the check below sees the final URL whatever the order of the
    // options.
    settings.upstreamApiKey = environment.value(apiKeyVariable).toUtf8();
    // A bearer key over plain HTTP can be read by anyone on the way to another machine.
    if (!settings.upstreamApiKey.isEmpty() && settings.upstreamUrl && settings.upstreamUrl->scheme() == u"http"
        && !isLoopback(*settings.upstreamUrl))
        throw ArgumentError(QStringLiteral("--upstream"),
                            QStringLiteral("must be an https URL, or one on this machine, to be sent the API key"),
                            settings.upstreamName());
    return settings;
}

QString StandInSettings::upstreamName() const
{
    if (!upstreamUrl)
        return {};
    // Leaves out user name, password and query, so the text can go into messages and error
    // answers.
    return upstreamUrl->toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

} // namespace kelmora::tools
