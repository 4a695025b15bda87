#include "base/clock.h"
#include "base/errors.h"
#include "tools/tutoring_service_stand_in/tutoring_service_stand_in.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcessEnvironment>

#include <cstdio>

// The tutoring service on 127.0.0.1 for a local run of the application (a build whose service
// URL is http://127.0.0.1:<port>/api), relaying to the chat-completions endpoint of --upstream.
int main(int argc, char* argv[])
{
    using namespace kelmora;
    // Has to exist before arguments() is read and before any network object is made.
    QCoreApplication application(argc, argv);
    tools::StandInSettings settings;
    try {
        settings = tools::StandInSettings::fromArguments(QCoreApplication::arguments(),
                                                         QProcessEnvironment::systemEnvironment());
    } catch (const Error& error) {
        std::fprintf(stderr, "kelmora-tutoring-stand-in: %s\n", error.what());
        std::fprintf(stderr,
                     "usage: kelmora-tutoring-stand-in [--port=<n>] [--upstream=<chat-completions URL>] "
                     "[--model=<name>] [--timeout-seconds=<n>] [--limit-minutes=<n>]\n"
                     "       the upstream's API key, if it needs one, in KELMORA_UPSTREAM_API_KEY (https or this "
                     "machine only)\n");
        return 2;
    }
    SystemClock clock;
    tools::TutoringServiceStandIn standIn(settings, clock);
    // The settings admit no port 0, so a result of 0 can only mean failure, and the port printed
    // below is the one in use.
    if (standIn.listen(QHostAddress::LocalHost, settings.port) == 0) {
        std::fprintf(stderr, "kelmora-tutoring-stand-in: cannot listen on 127.0.0.1:%u\n", unsigned(settings.port));
        return 1;
    }
    std::fprintf(stderr, "Tutoring service stand-in on http://127.0.0.1:%u/api\n", unsigned(settings.port));
    // Prints the shortened name, because the full URL may carry a password or a key in its query.
    if (settings.upstreamUrl)
        std::fprintf(stderr, "Relaying completions to %s\n", qPrintable(settings.upstreamName()));
    else
        std::fprintf(stderr,
                     "No upstream is set: every completion is answered \"upstream_not_configured\". "
                     "Start it with --upstream=<chat-completions URL>.\n");
    // Tests whether a limit was set, not its size, so a limit of 0 minutes is announced too.
    if (settings.dailyLimit)
        std::fprintf(stderr,
                     "Keeping a daily limit of %lld minutes of model use per device: the time the upstream takes "
                     "for each completion counts.\n",
                     static_cast<long long>(settings.dailyLimit->count()));
    return application.exec();
}
