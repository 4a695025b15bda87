#include "host/platform/application_restarter/scripted_application_restarter.h"

#include <QCoreApplication>
#include <QTimer>

namespace kelmora::platform {

void ScriptedApplicationRestarter::relaunch(bool activates, std::function<void(std::optional<QString> failure)> done)
{
    relaunches_.push_back(activates);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [done = std::move(done), failure = failure_] { done(failure); });
}

void ScriptedApplicationRestarter::terminate()
{
    ++terminateCount_;
}

void ScriptedApplicationRestarter::setFailure(std::optional<QString> failure)
{
    failure_ = std::move(failure);
}

} // namespace kelmora::platform
