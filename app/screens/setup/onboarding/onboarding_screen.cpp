/*
 * Joins the onboarding controller, which makes the pages, to the widget view that shows them. A
 * changed() signal leads to redraw(), which hands the view the whole page and a fresh set of
 * callbacks; those call the controller, whose next change starts the loop again. Scrolling to a
 * voice row runs apart from this, after a frame, because it needs the row's laid-out geometry.
 */
#include "app/screens/setup/onboarding/onboarding_screen.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/screens/setup/onboarding/onboarding_presentation_view.h"
#include "app/screens/setup/onboarding/voice_row_scroll.h"
#include "app/screens/setup/voice_selection/voice_option.h"
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"
#include "base/detached_task.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace kelmora {

// Members are built in declaration order, so view_ comes last and can take the controller's
// preview session, the scroll controller and the address of rowKeys_.
OnboardingScreen::OnboardingScreen(OnboardingScreenRequest request, QWidget* parent)
    : QWidget(parent)
    , controller_(new OnboardingScreenController(std::move(request), this))
    , scroll_(new VoiceScrollController(this))
    , view_(new OnboardingPresentationView(controller_->voicePreview(), scroll_, &rowKeys_, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(controller_, &OnboardingScreenController::changed, this,
            guardQtCallback(QStringLiteral("onboarding_screen.redraw"), [this] {
                if (ui::FrameScheduler* frames = ui::FrameScheduler::of(this))
                    frames->markNeedsRefresh(view_, [this] { redraw(); });
                else
                    redraw();
            }));
    // The rows stay in the keys: the list drops those it no longer shows, and a forgotten row
    // would stay shown where it stood.
    connect(controller_, &OnboardingScreenController::voiceListReset, this, [this] {
        // A reset can come while no list is attached.
        if (scroll_->hasClient())
            scroll_->jumpToMinimum();
    });
    connect(controller_, &OnboardingScreenController::voiceRowScrollRequested, this,
            guardQtCallback(QStringLiteral("onboarding_screen.scroll_row"), [this](const QString& voiceId) {
                if (ui::FrameScheduler* frames = ui::FrameScheduler::of(this))
                    frames->afterFrame(this, [this, voiceId] { scrollRowIntoView(voiceId, rowScrollFrames); });
            }));
    // The controller made its first page before the connections above existed, so that page is
    // drawn here.
    redraw();
    if (ui::FrameScheduler* frames = ui::FrameScheduler::of(this))
        frames->afterFrame(this, [this] { controller_->firstFrameShown(); });
    else
        QTimer::singleShot(0, this, [this] { controller_->firstFrameShown(); });
}

OnboardingScreen::~OnboardingScreen()
{
    // The controller is a child object and outlives this body; disposing it here ends its signals
    // while the screen's members still exist.
    controller_->dispose();
}

void OnboardingScreen::redraw()
{
    // The callbacks capture the controller and not the screen. Primary and secondary actions share
    // one entry, as the action value alone selects the work.
    OnboardingScreenController* controller = controller_;
    view_->apply(
        {.state = controller->presentation(),
         .onBack = [controller] { controller->startBack(); },
         .actions = {.performPrimaryAction
                     = [controller](OnboardingPresentationAction action) { controller->startPrimaryAction(action); },
                     .performSecondaryAction
                     = [controller](OnboardingPresentationAction action) { controller->startPrimaryAction(action); },
                     .selectVoice = [controller](const SystemVoice& voice) { controller->selectVoice(voice); },
                     .setBasicConsent = [controller](bool given) { controller->setBasicConsent(given); }},
         .controlled = controller->controlled()});
}

void OnboardingScreen::scrollRowIntoView(const QString& voiceId, int framesLeft)
{
    const QPointer<VoiceOption> row = rowKeys_.value(voiceId);
    QScrollArea* area = scroll_->client();
    // A viewport shorter than the row counts as not laid out: height 0 with a row of 40 waits.
    const bool laidOut
        = row && area && area->widget() && area->isVisible() && area->viewport()->height() >= row->height();
    if (!laidOut) {
        ui::FrameScheduler* frames = ui::FrameScheduler::of(this);
        // Starting at 6, the row is looked for at 6, 5, 4, 3, 2 and 1; the look at 1 gives up
        // silently.
        if (framesLeft > 1 && frames) {
            frames->afterFrame(this, [this, voiceId, framesLeft] { scrollRowIntoView(voiceId, framesLeft - 1); });
            frames->requestFrame();
        }
        return;
    }
    // The row's top is measured in the content widget, so it does not depend on the current scroll
    // offset. No target means no movement.
    const std::optional<int> target = voiceRowScrollOffset({.offset = scroll_->offset(),
                                                            .viewportExtent = area->viewport()->height(),
                                                            .rowTop = row->mapTo(area->widget(), QPoint()).y(),
                                                            .rowHeight = row->height()});
    if (target)
        scroll_->animateTo(*target, rowScrollDuration);
}

} // namespace kelmora
