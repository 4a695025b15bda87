#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

namespace kelmora {

class ApplicationScreenHostNavigator;
class ApplicationStateStore;
class PermissionRecoveryController;

struct OnboardingPermissionRecoveryProps {
    PermissionInterruption interruption = PermissionInterruption::microphone;
    // Shown by the header's dialect pill.
    EnglishDialect dialect = EnglishDialect::us;
    // Started on press and not awaited; a failure is journalled.
    std::function<QCoro::Task<void>()> onOpenSettings{};
    std::function<QCoro::Task<void>()> onRecheck{};
};

// What the application shell gives the recovery page: the pending interruption, the saved
// dialect (American without a configuration), the settings pane of the missing permission, and
// a recheck that saves where the learner was before it restarts the application. All must
// outlive the returned actions. The controller must have an interruption pending.
struct PermissionRecoveryServices {
    PermissionRecoveryController& controller;
    ApplicationStateStore& store;
    const ApplicationScreenHostNavigator& navigator;
};
OnboardingPermissionRecoveryProps permissionRecoveryProps(const PermissionRecoveryServices& services);

// The page shown instead of any screen while a denied permission is pending: which permission is
// missing (speech recognition, or the microphone for every other interruption), a button to its
// settings pane and "Check again", under the header with the dialect pill and no Back.
class OnboardingPermissionRecoveryView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingPermissionRecoveryView(const OnboardingPermissionRecoveryProps& props,
                                              QWidget* parent = nullptr);
};

} // namespace kelmora
