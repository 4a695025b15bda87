#pragma once

#include "host/platform/application_restarter/application_restarter.h"

#include <vector>

namespace kelmora::platform {

// A restarter under a test's control: relaunches succeed unless the test sets a failure, and the
// process is never really ended; the test reads what was asked.
class ScriptedApplicationRestarter final : public ApplicationRestarter {
public:
    QCoro::Task<std::optional<QString>> relaunch(bool activates) override;
    void terminate() override;

    // The description the next relaunches fail with; none lets them succeed.
    void setFailure(std::optional<QString> failure);
    // The `activates` flag of every relaunch asked for.
    const std::vector<bool>& relaunches() const { return relaunches_; }
    int terminateCount() const { return terminateCount_; }

private:
    std::optional<QString> failure_;
    std::vector<bool> relaunches_;
    int terminateCount_ = 0;
};

} // namespace kelmora::platform
