#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

class QProcessEnvironment;

namespace kelmora::tools {

// How the stand-in runs: where it listens and the chat-completions endpoint it relays to.
struct StandInSettings {
    static constexpr quint16 defaultPort = 8787;
    static inline const QString apiKeyVariable = QStringLiteral("KELMORA_UPSTREAM_API_KEY");

    quint16 port = defaultPort;
    // The whole URL of an OpenAI-compatible chat-completions endpoint; none: every completion is
    // answered "upstream_not_configured".
    std::optional<QUrl> upstreamUrl{};
    // The model the upstream is asked for; empty: the one the application names.
    QString upstreamModel{};
    // Sent as a bearer token; read from the environment only, so that it is never on a command line.
    QByteArray upstreamApiKey{};
    std::chrono::milliseconds upstreamTimeout{120'000};
    // The model use each device may spend per local day, as the service's daily limit; none:
    // no limit is kept.
    std::optional<std::chrono::minutes> dailyLimit{};

    // The upstream as it may be printed or answered: without user info or query, either of which
    // may carry a credential. Empty without an upstream.
    QString upstreamName() const;

    // "--port=<n>", "--upstream=<url>", "--model=<name>", "--timeout-seconds=<n>",
    // "--limit-minutes=<n>" (0 to 1440; the first argument is the program); anything else, or a
    // bad value, is an ArgumentError naming it.
    static StandInSettings fromArguments(const QStringList& arguments, const QProcessEnvironment& environment);
};

} // namespace kelmora::tools
