#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kelmora::platform {

// Starts a fresh instance of the application and ends the running one.
class ApplicationRestarter {
public:
    virtual ~ApplicationRestarter() = default;

    // Starts a second, separate instance while this one keeps running; `activates` asks for the
    // new instance to come to the front where the platform lets a program decide that. `done`
    // gets nothing once it has started, or the platform's description of the failure; always on
    // the main thread and never inside this call.
    virtual void relaunch(bool activates, std::function<void(std::optional<QString> failure)> done) = 0;

    // Ends this process through the normal termination path, after the events already queued.
    virtual void terminate() = 0;
};

} // namespace kelmora::platform
