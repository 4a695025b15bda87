#include "app/entry.h"

#include "app/channels/host_ui_language_adapter.h"
#include "app/channels/host_visual_capture_diagnostics_adapter.h"
#include "app/channels/host_voice_catalog_handoff_diagnostics_adapter.h"
#include "app/components/actions/enter_presses_buttons.h"
#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/actions/reading_order_tab.h"
#include "app/components/foundation/bundled_fonts.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/kelmora_accessible.h"
#include "app/components/foundation/product_theme.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/tutor_identity/portrait_library.h"
#include "app/conversation/client/tutoring_service_request.h"
#include "app/core/composition/application_screen_host_navigator.h"
#include "app/core/composition/automated_run_accessibility.h"
#include "app/core/composition/product_startup.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/screens/setup/tutor_selection/tutor_selection_props.h"
#include "app/shell/application_screen_host.h"
#include "app/shell/capture_current_frame.h"
#include "app/shell/product_status_page.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/speech/onboarding/language_variant_service.h"
#include "app/speech/output/voice_readiness.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/app_localizations.h"
#include "app/texts/app_localizations_lookup.h"
#include "app/texts/localization_scope.h"
#include "app/texts/tutor_catalog.h"
#include "base/app_support_paths.h"
#include "base/clock.h"
#include "base/detached_task.h"
#include "base/errors.h"
#include "base/shared_completion.h"
#include "engine/channel_errors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace kelmora {

namespace {

Q_LOGGING_CATEGORY(startupLog, "kelmora.startup")

// What the start needs for the rest of the process: the reporter's journal keeps the clock, the
// start keeps the composition. It goes with the view, before the messenger its adapters talk on.
class ProcessStart : public QObject {
public:
    ProcessStart(engine::Messenger& messenger, QObject* parent)
        : QObject(parent)
        , uiLanguage(messenger)
        , startup({.messenger = &messenger,
                   .reporter = &ProductErrorReporter::instance(),
                   .clock = clock,
                   .uiLanguage = &uiLanguage,
                   .bundle = QDir(QStringLiteral(":/")),
                   .supportFolder = kelmoraSupportDirectory(),
                   .serviceBaseUrl = tutoringServiceBaseUrl()})
        , visualCapture(messenger)
    {
    }

    // Lets automated runs capture the window; answers once the screens have shown a destination.
    void installCapture(QWidget& root, ui::UiEnvironment& environment)
    {
        visualCapture.setCurrentCaptureHandler([root = QPointer(&root), frames = QPointer(&environment.frames()),
                                                surface = firstNormalSurface,
                                                adapter = &visualCapture](CurrentCaptureRequest request) {
            return captureCurrentFrame({.root = root,
                                        .firstNormalSurface = surface,
                                        .frames = frames,
                                        .adapter = adapter,
                                        .request = std::move(request)});
        });
        runDetached(announceCapture(visualCapture), QStringLiteral("entry.captureReady"));
    }

    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    HostUiLanguageAdapter uiLanguage;
    ProductStartup startup;
    HostVisualCaptureDiagnosticsAdapter visualCapture;
    // Given by the screens after the first frame that shows a destination.
    SharedCompletion<void> firstNormalSurface;

private:
    // A host without the capture control has no handler for it; anything else is the error sink's.
    static QCoro::Task<void> announceCapture(VisualCaptureDiagnostics& capture)
    {
        try {
            co_await capture.confirmCurrentCaptureHandlerReady();
        } catch (const engine::MissingChannelHandler&) {
        }
    }
};

// Says once, on the startup category, that the widget was painted: how long a start takes to
// show the loaded application is measured by it.
class FirstPaintNotice : public QObject {
public:
    explicit FirstPaintNotice(QWidget& widget)
        : QObject(&widget)
    {
        widget.installEventFilter(this);
        widget.update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            qCDebug(startupLog) << "first frame painted";
            deleteLater();
        }
        return false;
    }
};

QString failureText(const std::optional<LearnerLanguageStart>& learnerLanguage, const QString& error)
{
    const Locale locale = learnerLanguage ? learnerLanguage->learnerLanguage.locale() : Locale(QStringLiteral("en"));
    return lookupAppLocalizations(locale)->startupFailure(error);
}

// The frame of the application once the learner language is known: its texts, theme and choice
// scope on the root, swapped in place when a preview or a choice changes the language.
class ApplicationFrame : public QObject {
public:
    ApplicationFrame(ProcessStart& start, QWidget& root, ui::UiEnvironment& environment)
        : QObject(&root)
        , choice(*start.startup.learnerLanguageSource(), start.startup.learnerLanguage()->suggestedSystemLanguage,
                 start.uiLanguage, [](std::exception_ptr error) { ProductErrorReporter::instance().record(error); })
        , scope(new LocalizationScope(start.startup.learnerLanguageSource()->locale(), &root))
    {
        LearnerLanguageSource& source = *start.startup.learnerLanguageSource();
        applyProductTheme(&root, buildProductTheme(source.locale()));
        environment.setLearnerLanguageChoice(&choice);
        connect(&source, &LearnerLanguageSource::changed, this,
                ui::guarded(QStringLiteral("entry.language"), [this, root = QPointer(&root), source = &source] {
                    scope->setAppLocale(source->locale());
                    if (root)
                        applyProductTheme(root, buildProductTheme(source->locale()));
                }));
    }

    LearnerLanguageChoice choice;
    LocalizationScope* scope;
};

// Keeps the tutor voices warm from the stored configuration while the application is in front.
class VoiceWarmUp : public QObject {
public:
    VoiceWarmUp(ApplicationDependencyFactory& composition, std::shared_ptr<Clock> clock, QObject* parent)
        : QObject(parent)
        , readiness(
              composition.speechOutput(), [store = &composition.store()] { return storedConfiguration(*store); },
              std::move(clock), std::chrono::seconds(120))
    {
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                ui::guarded(QStringLiteral("entry.lifecycle"),
                            [this](Qt::ApplicationState state) { readiness.didChangeLifecycle(lifecycleOf(state)); }));
        connect(&composition.store(), &ApplicationStateStore::changed, this,
                ui::guarded(QStringLiteral("entry.voices"), [this] { readiness.configurationChanged(); }));
        readiness.start();
    }
    ~VoiceWarmUp() override { readiness.dispose(); }

    static ApplicationLifecycleState lifecycleOf(Qt::ApplicationState state)
    {
        switch (state) {
        case Qt::ApplicationActive:
            return ApplicationLifecycleState::resumed;
        case Qt::ApplicationInactive:
            return ApplicationLifecycleState::inactive;
        case Qt::ApplicationHidden:
            return ApplicationLifecycleState::hidden;
        case Qt::ApplicationSuspended:
            return ApplicationLifecycleState::paused;
        }
        return ApplicationLifecycleState::inactive;
    }

    VoiceReadiness readiness;
};

// What the screen host waits for before the first destination: the state, the screen a
// permission-recovery restart asked for, and whether a permission was lost meanwhile. It reports
// its own failures; the host shows them. The screen to return to is read from the loaded state:
// taking it out of the file is a save of the whole file, which runs beside the first destination
// rather than before it (a failed one is the error sink's, and the screen is offered again at
// the next start).
QCoro::Task<void> bootstrap(QPointer<ProcessStart> start, ApplicationScreenHostNavigator* navigator)
{
    const std::optional<QString> loadFailure = co_await start->startup.loadApplicationData();
    if (loadFailure)
        throw StateError(*loadFailure);
    qCDebug(startupLog) << "application data loaded";
    ApplicationDependencyFactory* composition = start->startup.composition();
    try {
        ApplicationStateStore& store = composition->store();
        if (const std::optional<QString> returnScreen = store.data()->returnScreenId()) {
            auto take = [store = QPointer(&store)]() -> QCoro::Task<void> {
                if (store)
                    co_await store->takeReturnScreenId();
            };
            runDetached(std::move(take), QStringLiteral("entry.takeReturnScreen"));
            navigator->restoreReturnScreenId(*returnScreen);
        }
        co_await composition->permissionRecoveryController().checkStartup();
    } catch (...) {
        ProductErrorReporter::instance().record(std::current_exception());
        throw;
    }
}

// The composed application: the "application-ready" node holding the screen host.
QWidget* readyApplication(ProcessStart& start, QWidget& root)
{
    ApplicationDependencyFactory* composition = start.startup.composition();
    auto* ready = new QWidget(&root);
    ui::setSemantics(ready, {.identifier = QStringLiteral("application-ready"), .container = true});
    auto* navigator = new ApplicationScreenHostNavigator(composition->navigatorServices(), ready);
    new VoiceWarmUp(*composition, start.clock, ready);
    runDetached(composition->installedVoices().refresh(), QStringLiteral("entry.voiceRefresh"));
    // The host paints the first destination; the notice waits for that paint.
    const auto hostRef = std::make_shared<QPointer<ApplicationScreenHost>>();
    auto* host = new ApplicationScreenHost(
        {.destinations
         = {.navigator = navigator,
            .store = &composition->store(),
            .recovery = &composition->permissionRecoveryController(),
            .setup = SetupScreenServices{.wizard = {.store = composition->store(),
                                                    .speechInput = composition->speechInputService(),
                                                    .speechOutput = composition->speechOutput(),
                                                    .onboarding = composition->onboardingService(),
                                                    .voiceSelection = composition->voiceSelectionService(),
                                                    .voiceCatalog = composition->installedVoices(),
                                                    .handoffDiagnostics = composition->voiceCatalogHandoff()},
                                         .profiles = composition->profileService()},
            .conversation = ConversationDestinationServices{.conversations = composition->conversationService(),
                                                            .installedVoices = composition->installedVoices(),
                                                            .variants = composition->languageVariantService()},
            .recordError = [](std::exception_ptr error) { ProductErrorReporter::instance().record(error); }},
         .bootstrap = [start = QPointer(&start), navigator] { return bootstrap(start, navigator); },
         .setScreen =
             [](const QString& screen) {
                 qCDebug(startupLog).noquote() << "destination" << screen;
                 ProductErrorReporter::instance().setScreen(screen);
             },
         .firstNormalSurface =
             [surface = start.firstNormalSurface, shown = hostRef]() mutable {
                 if (surface.isCompleted())
                     return;
                 surface.complete();
                 // The loaded application is on screen: the next paint is the one a start waits for. It
                 // is watched on the innermost widget at the page's centre, which opaque surfaces
                 // above it cannot hide.
                 if (QWidget* page = *shown ? (*shown)->page() : nullptr) {
                     QWidget* centre = page->childAt(page->rect().center());
                     new FirstPaintNotice(centre ? *centre : *page);
                 }
             }},
        ready);
    auto* layout = new QVBoxLayout(ready);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    *hostRef = host;
    return ready;
}

} // namespace

void startApp(engine::Messenger& messenger, QWidget& view)
{
    ui::registerBundledFonts();
    ui::installKelmoraAccessibility();
    installReadingOrderTab();
    KeyboardFocusRing::install();
    installEnterPressesButtons();
    auto* environment = new ui::UiEnvironment(&view);
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* status
        = new ProductStatusPage(lookupAppLocalizations(Locale(QStringLiteral("en")))->startupApplicationStarting(),
                                QStringLiteral("application-starting"), &view);
    layout->addWidget(status);

    auto run = [&messenger, start = QPointer(new ProcessStart(messenger, &view)), root = QPointer(&view),
                shown = QPointer(status), environment = QPointer(environment)]() -> QCoro::Task<void> {
        StartupSteps steps = start->startup.steps();
        StartupOutcome outcome = co_await runStartupSequence(std::move(steps));
        if (!start || !root || !environment)
            co_return;
        environment->setWindowMode(outcome.windowMode);
        runDetached(holdAccessibilityTreeForAutomatedRun(messenger, QPointer<QObject>(root.data())),
                    QStringLiteral("entry.accessibility"));
        start->installCapture(*root, *environment);
        delete shown;
        if (outcome.failure) {
            root->layout()->addWidget(
                new ProductStatusPage(failureText(start->startup.learnerLanguage(), *outcome.failure),
                                      QStringLiteral("application-startup-failure"), root));
            co_return;
        }
        // Decoded while the first screens show (the texts naming the tutors are loaded now), the
        // portraits stay out of the tutor selection's first frame.
        auto portraits = std::make_shared<PortraitLibrary>();
        environment->setPortraits(portraits);
        PortraitLibrary::warmUp(std::move(portraits),
                                tutorSelectionPortraits(tutorCatalog(), root->devicePixelRatioF()));
        new ApplicationFrame(*start, *root, *environment);
        root->layout()->addWidget(readyApplication(*start, *root));
    };
    runDetached(std::move(run), QStringLiteral("entry.startup"));
}

} // namespace kelmora
