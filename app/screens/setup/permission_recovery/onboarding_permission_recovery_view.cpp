/*
 * Turns a pending permission interruption into a page with two actions. permissionRecoveryProps
 * reads the interruption and the saved dialect once and wraps the controller, store and navigator
 * in coroutines; the view lays these props out and starts a coroutine detached when its button is
 * pressed. The recheck stores the screen to return to before it asks the controller again, and
 * that order must hold. The view reads its props only while it is built, so a different
 * interruption needs a new view.
 */
#include "app/screens/setup/permission_recovery/onboarding_permission_recovery_view.h"

#include "app/components/check_panels/system_check_panel.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/wizard_frame/onboarding_stepper.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/core/composition/application_screen_host_navigator.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"
#include "base/errors.h"

#include <QBoxLayout>

namespace kelmora {
namespace {

// Adapts a coroutine action to the plain callback a button takes: a press starts the task and does
// not wait for it. context is kept as a bare pointer and read at each press, so it must be a
// string literal or live as long as the callback.
std::function<void()> detached(std::function<QCoro::Task<void>()> action, const char* context)
{
    // An empty action stays an empty callback; wrapped, it would look callable and throw when run.
    if (!action)
        return {};
    return [action = std::move(action), context] { runDetached(action, QString::fromUtf8(context)); };
}

} // namespace

OnboardingPermissionRecoveryProps permissionRecoveryProps(const PermissionRecoveryServices& services)
{
    // The interruption is dereferenced below, so a call without a pending one must stop here.
    if (!services.controller.interruption())
        throw StateError(QStringLiteral("A permission interruption must be pending to recover from it."));
    const std::optional<UserConfiguration> configuration = storedConfiguration(services.store);
    // The actions run after this function has returned, when the services argument may be gone, so
    // they capture pointers to the three objects and not the argument itself.
    PermissionRecoveryController* controller = &services.controller;
    ApplicationStateStore* store = &services.store;
    const ApplicationScreenHostNavigator* navigator = &services.navigator;
    return {.interruption = *services.controller.interruption(),
            .dialect = configuration ? configuration->currentEnglishDialect : EnglishDialect::us,
            .onOpenSettings = [controller] { return controller->openSettings(); },
            .onRecheck = [controller, store, navigator]() -> QCoro::Task<void> {
                // Read before the save: the save changes the destination's inputs.
                const QString returnScreenId = navigator->returnScreenIdForPermissionRecovery();
                // If the save throws, the coroutine ends here and the recheck does not run.
                co_await store->saveReturnScreenId(returnScreenId);
                co_await controller->recheck();
            }};
}

OnboardingPermissionRecoveryView::OnboardingPermissionRecoveryView(const OnboardingPermissionRecoveryProps& props,
                                                                   QWidget* parent)
    : QWidget(parent)
{
    // parent may be null, its default; the lookup then starts at this widget.
    const auto texts = AppLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
    // This one flag picks the step, the texts and the ids, so they cannot disagree with each
    // other.
    const bool speech = props.interruption == PermissionInterruption::speechRecognition;
    // The recovery page stands on paper, its frame 20 below the top.
    auto* area = new EntryProductArea(
        {.progress = EntryHeaderProgress::wizard, .dialect = props.dialect, .showHeaderPills = true, .paperAbove = 20},
        this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);

    auto* column = new QWidget(area);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Steps before the current one count as done: speech recognition gives current 3 with 1 and 2
    // done, the microphone gives current 2 with only 1 done.
    const int current = speech ? 3 : 2;
    QSet<int> done{1};
    if (speech)
        done.insert(2);
    layout->addWidget(new OnboardingStepper({.currentStep = current, .completedSteps = done}, column), 0,
                      Qt::AlignHCenter);

    // The recheck button keeps the same label and id for both permissions; the title, body, badge
    // and settings button switch with the flag.
    auto* panel = new SystemCheckPanel(
        {.title = speech ? texts->onboardingSpeechPermissionTitle() : texts->onboardingMicrophonePermissionTitle(),
         .body = speech ? texts->onboardingSpeechPermissionBody() : texts->onboardingMicrophonePermissionBody(),
         .primaryLabel = speech ? texts->onboardingSpeechSettingsAction() : texts->onboardingMicrophoneSettingsAction(),
         .primary = detached(props.onOpenSettings, "permission_recovery.open_settings"),
         .ids
         = {.badgeId = speech ? QStringLiteral("stt-error-permission") : QStringLiteral("mic-error-permission"),
            .titleId
            = speech ? QStringLiteral("stt-error-permission-heading") : QStringLiteral("mic-error-permission-heading"),
            .bodyId
            = speech ? QStringLiteral("stt-error-permission-body") : QStringLiteral("mic-error-permission-body"),
            .primaryId = speech ? QStringLiteral("open-speech-settings") : QStringLiteral("open-microphone-settings"),
            .secondaryId = QStringLiteral("recheck-audio-permission")},
         .secondaryLabel = texts->commonRecheck(),
         .onSecondary = detached(props.onRecheck, "permission_recovery.recheck"),
         .pageKey = QStringLiteral("audio-permission-recovery")},
        column);
    auto* skeleton = new CenteredScreenSkeleton(panel, QMargins(0, 24, 0, 24), column);
    ui::markElement(skeleton, {.id = QStringLiteral("onboarding-screen"), .role = QStringLiteral("wizard_screen")});
    // The stretch gives the skeleton all the height left under the stepper.
    layout->addWidget(skeleton, 1);
    area->setChild(column);
}

} // namespace kelmora
