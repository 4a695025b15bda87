#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora::platform {

// Starts a fresh instance of the application and ends the running one.
class ApplicationRestarter {
public:
    virtual ~ApplicationRestarter() = default;

    // Starts a second, separate instance while this one keeps running; `activates` asks for the
    // new instance to come to the front where the platform lets a program decide that. Completes,
    // on the main thread, with nothing once it has started, or with the platform's description of
    // the failure.
    virtual QCoro::Task<std::optional<QString>> relaunch(bool activates) = 0;

    // Ends this process through the normal termination path, after the events already queued.
    virtual void terminate() = 0;
};

} // namespace kelmora::platform
