#include "host/platform/application_restarter/scripted_application_restarter.h"

namespace kelmora::platform {

QCoro::Task<std::optional<QString>> ScriptedApplicationRestarter::relaunch(bool activates)
{
    relaunches_.push_back(activates);
    // A copy: returning the member itself would move it out.
    co_return std::optional<QString>(failure_);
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
