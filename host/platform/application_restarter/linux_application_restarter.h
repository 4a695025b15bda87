#pragma once

#include "host/platform/application_restarter/application_restarter.h"

namespace kelmora::platform {

// Starts the program file again, without arguments, as a detached process. Whether the new
// window comes to the front is the window manager's decision on Linux.
class LinuxApplicationRestarter final : public ApplicationRestarter {
public:
    // `programPath` is this process's own program unless a test names another.
    explicit LinuxApplicationRestarter(QString programPath = {});

    QCoro::Task<std::optional<QString>> relaunch(bool activates) override;
    void terminate() override;

private:
    QString programPath_;
};

} // namespace kelmora::platform
