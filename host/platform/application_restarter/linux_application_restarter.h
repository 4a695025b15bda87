#pragma once

#include "host/platform/application_restarter/application_restarter.h"

namespace kelmora::platform {

// Starts the program file again as a detached process: without arguments, or, when it must not
// come to the front, with "--presentation=background", so that it shows its window without taking
// the focus (on X11 the window manager is told not to focus it; a Wayland compositor decides that
// itself).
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
