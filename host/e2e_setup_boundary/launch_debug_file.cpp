/*
 * Turns the file named by a command-line switch into JSON text for the launch-debug map. Reading,
 * decoding and the shape check follow in that order, and the first one to fail logs its reason and
 * ends with none.
 */
#include "host/e2e_setup_boundary/launch_debug_file.h"

#include "base/json.h"

#include <QFile>

namespace kelmora::host {

namespace {

// Returns the empty result itself, so that a failed check can log and leave in one statement.
std::optional<QString> refused(const QString& path, const QString& reason)
{
    qWarning("%s",
             qUtf8Printable(QStringLiteral("The launch-debug file \"%1\" is left out: %2. The program runs "
                                           "without a launch-debug map.")
                                .arg(path, reason)));
    return std::nullopt;
}

} // namespace

std::optional<QString> readLaunchDebugFile(const CommandLine& commandLine)
{
    const std::optional<QString> path = commandLine.firstValueOf(switches::launchDebug);
    if (!path)
        return std::nullopt;
    if (path->isEmpty())
        return refused(*path, QStringLiteral("the switch names no file"));
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(*path, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    const QByteArray content = file.readAll();
    // readAll has no failure value of its own, so an error partway through shows only here.
    if (file.error() != QFileDevice::NoError)
        return refused(*path, QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    json::Json map;
    try {
        map = json::decode(content);
    } catch (const json::ParseError& error) {
        return refused(*path, QStringLiteral("it is not JSON (%1)").arg(error.message()));
    }
    // Valid JSON such as [1] decodes well and is turned down only here.
    if (!map.is_object())
        return refused(*path, QStringLiteral("it holds no JSON object"));
    return QString::fromUtf8(json::encode(map));
}

} // namespace kelmora::host
