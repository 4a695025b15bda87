/*
 * Turns the start-up result, a pending permission interruption and the navigator's destination
 * into one page widget inside the host. The constructor starts the bootstrap and shows a first
 * page; its end and later change signals go through scheduleRefresh to refresh, which chooses the
 * page. showPage compares keys, so the key string decides how long a screen and its state live.
 * Placement is kept apart from the choice, so that a resize moves the page without rebuilding it.
 */
#include "app/shell/application_screen_host.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/wizard_frame/main_control_focus.h"
#include "app/components/work_area/product_work_area.h"
#include "app/core/composition/application_screen_host_navigator.h"
#include "app/screens/setup/permission_recovery/onboarding_permission_recovery_view.h"
#include "app/shell/product_status_page.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"
#include "base/enum_names.h"
#include "base/error_description.h"

#include <QPainter>

namespace kelmora {

ApplicationScreenHost::ApplicationScreenHost(Services services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
{
    if (PermissionRecoveryController* recovery = services_.destinations.recovery)
        connect(recovery, &PermissionRecoveryController::changed, this,
                ui::guarded(QStringLiteral("screen_host.recovery"), [this] { scheduleRefresh(); }));
    if (services_.destinations.navigator)
        connect(services_.destinations.navigator, &ApplicationScreenHostNavigator::changed, this,
                ui::guarded(QStringLiteral("screen_host.navigator"), [this] { scheduleRefresh(); }));
    auto bootstrap = [host = QPointer(this)]() -> QCoro::Task<void> {
        if (host)
            co_await host->runBootstrap();
    };
    runDetached(std::move(bootstrap), QStringLiteral("screen_host.bootstrap"));
    // Called directly, not scheduled, so that a page already exists when the constructor returns.
    refresh();
}

// The outcome stays in locals until the host is known to be alive, because the coroutine can
// outlast the widget and must not touch a member then. Without a bootstrap function the start
// counts as successful.
QCoro::Task<void> ApplicationScreenHost::runBootstrap()
{
    QPointer<ApplicationScreenHost> alive(this);
    std::exception_ptr failure;
    try {
        if (services_.bootstrap) {
            // The copy lives in the coroutine frame, so the function's captures last through the
            // wait even if the host and services_ are destroyed.
            auto bootstrap = services_.bootstrap;
            co_await bootstrap();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        bootstrapError_ = failure;
    } else {
        bootstrapped_ = true;
    }
    scheduleRefresh();
}

// Deferring lets the sender finish its change before refresh reads it. It also keeps a screen from
// being deleted inside its own callback, since a button can lead through the navigator to this
// host.
void ApplicationScreenHost::scheduleRefresh()
{
    ui::UiEnvironment::of(this)->frames().markNeedsRefresh(
        this, ui::guarded(QStringLiteral("screen_host.refresh"), [this] { refresh(); }));
}

// The order of the tests is the priority: a start-up failure hides everything else, and no
// destination is read before the bootstrap has succeeded.
void ApplicationScreenHost::refresh()
{
    if (bootstrapError_) {
        const QString text = AppLocalizations::of(this)->startupFailure(ErrorDescription::of(bootstrapError_).error);
        showPage(
            QStringLiteral("failure"),
            [text](QWidget* parent) {
                return new ProductStatusPage(text, QStringLiteral("application-startup-failure"), parent);
            },
            false);
        return;
    }
    const auto loadingStatus = [](const QString& key) {
        return [key](QWidget* parent) {
            return new ProductStatusPage(AppLocalizations::of(parent)->startupLoadingData(), key, parent);
        };
    };
    if (!bootstrapped_) {
        showPage(QStringLiteral("bootstrap"), loadingStatus(QStringLiteral("application-bootstrap-loading")), false);
        return;
    }
    const DestinationServices& destinations = services_.destinations;
    // The navigator's destination stays as it is during recovery, but its screen is deleted. When
    // the interruption clears, the key differs from "recovery:..." and the screen is built anew.
    if (destinations.recovery && destinations.recovery->interruption()) {
        const OnboardingPermissionRecoveryProps props = permissionRecoveryProps(
            {.controller = *destinations.recovery, .store = *destinations.store, .navigator = *destinations.navigator});
        showPage(
            QStringLiteral("recovery:") + memberName(props.interruption),
            [props](QWidget* parent) { return new OnboardingPermissionRecoveryView(props, parent); }, false);
        return;
    }
    const ApplicationDestination destination = services_.destinations.navigator->destination();
    const QString name = memberName(destination);
    if (services_.setScreen)
        services_.setScreen(name);
    const std::optional<DestinationView> view = destinationViewFor(destination);
    if (!view) {
        // Its screen is not built yet: the loading status stands in its place.
        screenShown_ = false;
        showPage(QStringLiteral("destination:") + name, loadingStatus(QStringLiteral("application-loading")), false);
        return;
    }
    QString key = QStringLiteral("destination:") + name;
    if (view->key)
        key += QLatin1Char(':') + view->key(services_.destinations);
    // The key is tested here as well as in showPage because building has effects: the conversation
    // row takes one-time values from the navigator, and an unused widget would remain a child of
    // the host. A null screen keeps the same key, so the build is not repeated until the key
    // changes.
    if (key != pageKey_) {
        QWidget* screen = view->build(services_.destinations, this);
        // A value the navigator should guarantee is missing (the row recorded it).
        screenShown_ = screen != nullptr;
        showPage(
            key,
            [screen, loadingStatus](QWidget* parent) -> QWidget* {
                return screen ? screen : loadingStatus(QStringLiteral("application-loading"))(parent);
            },
            view->inEntryCanvas&& screenShown_);
    }
    const bool real
        = destination != ApplicationDestination::loading && destination != ApplicationDestination::loadFailure;
    // This branch is taken at each refresh that ends on a real screen, not just the first. The
    // frame is requested because a refresh that kept its page may have nothing to repaint.
    if (real && screenShown_ && services_.firstNormalSurface) {
        ui::UiEnvironment::of(this)->frames().afterFrame(
            this, ui::guarded(QStringLiteral("screen_host.first_surface"), [this] { services_.firstNormalSurface(); }));
        ui::UiEnvironment::of(this)->frames().requestFrame();
    }
}

void ApplicationScreenHost::showPage(const QString& key, const std::function<QWidget*(QWidget* parent)>& build,
                                     bool inEntryCanvas)
{
    if (key == pageKey_ && page_)
        return;
    // For destination keys refresh has already set the flag; a page of another kind clears it
    // here.
    if (!key.startsWith(QStringLiteral("destination:")))
        screenShown_ = false;
    delete page_;
    pageKey_ = key;
    pageInEntryCanvas_ = inEntryCanvas;
    page_ = build(this);
    if (page_) {
        placePage();
        // Qt keeps a child added to an already visible parent hidden until it is shown. Placing it
        // first gives the first paint its final geometry.
        page_->show();
        handFocusToMainControl(page_, this);
    }
}

void ApplicationScreenHost::placePage()
{
    if (!page_)
        return;
    // In the fixed window mode a screen stands at the top centre at the work area's size.
    if (pageInEntryCanvas_ && ui::UiEnvironment::windowModeOf(this) == ui::ProductWindowMode::fixed) {
        // With a host 1400 wide and a surface 1000 wide, x is (1400 - 1000) / 2 = 200. A host
        // narrower than the surface keeps its own width and x is 0.
        const int width = std::min(this->width(), int(ProductWorkArea::fixedSurfaceWidth));
        const int height = std::min(this->height(), int(ProductWorkArea::defaultSurfaceHeight));
        page_->setGeometry((this->width() - width) / 2, 0, width, height);
        return;
    }
    page_->setGeometry(rect());
}

void ApplicationScreenHost::resizeEvent(QResizeEvent*)
{
    placePage();
}

void ApplicationScreenHost::paintEvent(QPaintEvent*)
{
    // Every destination stands on the opaque product surface.
    QPainter(this).fillRect(rect(), DesignTokens::color(Palette::porcelain));
}

} // namespace kelmora
