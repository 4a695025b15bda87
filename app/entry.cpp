#include "app/entry.h"

#include "app/channels/host_ui_language_adapter.h"
#include "app/channels/host_visual_capture_diagnostics_adapter.h"
#include "app/components/foundation/bundled_fonts.h"
#include "app/components/foundation/kelmora_accessible.h"
#include "app/components/foundation/ui_environment.h"
#include "app/conversation/client/tutoring_service_request.h"
#include "app/core/composition/capture_current_frame.h"
#include "app/core/composition/product_startup.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/texts/app_localizations.h"
#include "app/texts/app_localizations_lookup.h"
#include "base/app_support_paths.h"
#include "base/clock.h"
#include "base/detached_task.h"
#include "base/shared_completion.h"
#include "engine/channel_errors.h"

#include <QEvent>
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

} // namespace

void startApp(engine::Messenger& messenger, QWidget& view)
{
    ui::registerBundledFonts();
    ui::installKelmoraAccessibility();
    auto* environment = new ui::UiEnvironment(&view);
    auto* layout = new QVBoxLayout(&view);
    auto* status = new QLabel(QStringLiteral("Kelmora"), &view);
    status->setObjectName(QStringLiteral("application-placeholder"));
    status->setTextFormat(Qt::PlainText);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    layout->addWidget(status);

    auto run = [start = QPointer(new ProcessStart(messenger, &view)), root = QPointer(&view), shown = QPointer(status),
                environment = QPointer(environment)]() -> QCoro::Task<void> {
        StartupSteps steps = start->startup.steps();
        StartupOutcome outcome = co_await runStartupSequence(std::move(steps));
        if (!start || !root || !environment)
            co_return;
        environment->setWindowMode(outcome.windowMode);
        start->installCapture(*root, *environment);
        if (!outcome.failure) {
            auto loading = start->startup.loadApplicationData();
            outcome.failure = co_await std::move(loading);
        }
        if (!start || !shown)
            co_return;
        if (outcome.failure) {
            shown->setObjectName(QStringLiteral("application-startup-failure"));
            shown->setText(failureText(start->startup.learnerLanguage(), *outcome.failure));
            co_return;
        }
        qCDebug(startupLog) << "application data loaded";
        new FirstPaintNotice(*shown);
    };
    runDetached(std::move(run), QStringLiteral("entry.startup"));
}

} // namespace kelmora
