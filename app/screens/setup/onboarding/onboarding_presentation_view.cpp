/*
 * Turns an onboarding state into widgets: a header area, a stepper and one page below it. apply()
 * stores the new props, updates header and stepper, then compares the page's identity string and
 * failure with those of the page on screen. If they match, a recording body or voice panel gets
 * fresh props and other pages stay untouched; otherwise the old page is hidden and buildPage()
 * makes a new one. The builders read props_, so it has to be set before they run. Presses leave
 * through callbacks that carry an action, and the view changes no state itself.
 */
#include "app/screens/setup/onboarding/onboarding_presentation_view.h"

#include "app/components/check_panels/step_gutter.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/looping_motion.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/wizard_frame/configuration_step_frame.h"
#include "app/components/wizard_frame/main_control_focus.h"
#include "app/components/wizard_frame/onboarding_stepper.h"
#include "app/components/wizard_frame/speech_mismatch_result_panel.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/screens/setup/onboarding/onboarding_summary_body.h"
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"
#include "app/screens/setup/voice_selection/voice_selection_panel.h"
#include "app/texts/app_localizations.h"
#include "app/texts/shared_english_texts.h"

#include <QBoxLayout>
#include <QPainter>

namespace kelmora {
namespace {

using Kind = OnboardingPresentationKind;
using Action = OnboardingPresentationAction;

// For components that need a handler even when nothing may happen.
void ignoreVisual()
{
}

// The ink ring shown while the voice list loads.
class InkProgressRing final : public QWidget {
public:
    explicit InkProgressRing(QWidget* parent)
        : QWidget(parent)
        , motion_(
              new LoopingMotion(this, std::chrono::milliseconds(1000), LoopDirection::forwards, [this](double value) {
                  // Keeps the loop's progress for paintEvent() and requests a repaint; Qt merges
                  // several update() calls into one paint.
                  turn_ = value;
                  update();
              }))
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesignTokens::color(Palette::ink), 3.5, Qt::SolidLine, Qt::RoundCap));
        // Insetting by 3 leaves a 30 by 30 ring in the 36 pixel widget, so the outer half of the
        // 3.5 wide pen, 1.75, is not clipped at the edge.
        const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
        // the ring turn clockwise: at turn_ 0.25 the start angle is -1440, or -90 degrees. The
        // span stays at 270 degrees, which leaves a gap that makes the turning visible.
        painter.drawArc(ring, int(-turn_ * 360 * 16), 270 * 16);
    }

private:
    LoopingMotion* motion_;
    double turn_ = 0;
};

// Centres the content in a box that follows the step gutter. Adding the content to the row makes
// the box its parent, so callers may pass a widget without one.
QWidget* gutter(QWidget* content)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(content, 0, Qt::AlignHCenter);
    followOnboardingStepGutter(box);
    return box;
}

} // namespace

// Used both when the panel is built and when it is updated in place, so the two paths cannot drift
// apart. It reads nothing but the props.
VoiceSelectionPanelProps onboardingVoicePanelProps(const OnboardingPresentationViewProps& props)
{
    const OnboardingPresentationState& state = props.state;
    const OnboardingPresentationActions& actions = props.actions;
    const auto perform = actions.performPrimaryAction;
    // Empty while busy, which leaves the confirm handler below empty too. Otherwise it holds its
    // own copy of the callback and the action.
    const std::function<void()> primary
        = state.busy ? std::function<void()>() : [perform, action = state.primaryAction] { perform(action); };
    const auto asTask = [](std::function<void()> run) -> std::function<QCoro::Task<void>()> {
        // An empty handler stays empty instead of being wrapped in a task, because calling an
        // empty std::function throws std::bad_function_call.
        if (!run)
            return {};
        // The panel expects a coroutine, but the work is synchronous: QCoro tasks start at once
        // and nothing here suspends, so run() has finished by the time the task is returned.
        return [run]() -> QCoro::Task<void> {
            run();
            co_return;
        };
    };
    VoiceSelectionPanelProps panel{.gender = state.gender.value_or(TutorVoiceGender::female),
                                   .dialect = state.dialect,
                                   .voiceChangeOnly = state.voiceChangeOnly,
                                   .selectedVoiceId = state.selectedVoiceId,
                                   .basicConsentGiven = state.basicConsent,
                                   .controlled = props.controlled,
                                   .settingsUnavailable = state.settingsUnavailable,
                                   .onBasicConsentChanged = actions.setBasicConsent,
                                   .onSelect = actions.selectVoice};
    // With the wanted voice missing, the page's main action goes to the settings button and
    // confirming sends selectVoice for a fallback voice. The early return leaves the voice list,
    // the previewed voice and the sample error at the panel's defaults.
    if (state.kind == Kind::voiceMissing) {
        panel.fallbackVoices = state.fallbackVoices;
        panel.onOpenSettings = primary ? primary : std::function<void()>(ignoreVisual);
        panel.onConfirm = asTask([perform] { perform(Action::selectVoice); });
        return panel;
    }
    panel.voices = state.voices;
    panel.fallbackVoices = state.fallbackVoices;
    panel.previewingVoiceId = state.previewingVoiceId;
    panel.sampleErrorShown = state.kind == Kind::voiceSampleError;
    // On the other voice pages the roles are swapped: the primary action confirms, and opening the
    // settings is a fixed action sent through the same callback.
    panel.onOpenSettings = [perform] { perform(Action::openVoiceSettings); };
    if (state.voiceChangeOnly)
        panel.onCancel = props.onBack;
    panel.onConfirm = asTask(primary);
    return panel;
}

// Builds only the lasting parts; the first page appears with the first apply(). The preview
// session, scroll controller and row keys are kept here and given to each new voice panel, so they
// outlast a panel that is replaced. The row keys are a plain pointer and must outlive the view.
OnboardingPresentationView::OnboardingPresentationView(std::shared_ptr<VoicePreviewSession> preview,
                                                       VoiceScrollController* scroll, VoiceRowKeys* rowKeys,
                                                       QWidget* parent)
    : QWidget(parent)
    , preview_(std::move(preview))
    , scroll_(scroll)
    , rowKeys_(rowKeys)
    , area_(new EntryProductArea({.progress = EntryHeaderProgress::wizard}, this))
    , frame_(new QWidget(this))
    , stepper_(new OnboardingStepper({}, frame_))
    , announcer_(new ui::LiveAnnouncer(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area_);
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(stepper_, 0, Qt::AlignHCenter);
    area_->setChild(frame_);
}

// Returns an empty function while busy, so callers have to test it or accept an empty handler. The
// result holds copies, so it keeps the action it was built for after props_ changes.
std::function<void()> OnboardingPresentationView::primaryHandler() const
{
    if (props_.state.busy)
        return {};
    const auto perform = props_.actions.performPrimaryAction;
    const Action action = props_.state.primaryAction;
    return [perform, action] { perform(action); };
}

// Two states with the same identity can share one page widget. The failure is not part of the
// string; apply() compares it separately.
QString OnboardingPresentationView::pageIdentity() const
{
    const OnboardingPresentationState& state = props_.state;
    switch (onboardingPageForm(state.kind)) {
    case OnboardingPageForm::recording:
        // The body follows readings, texts and busy by itself.
        return QStringLiteral("recording:") + memberName(state.stage);
    // Loading and panel are different widgets, so a change of busy swaps the page, while a new
    // selection or preview only updates the panel.
    case OnboardingPageForm::voice:
        return QStringLiteral("voice:") + (state.busy ? QStringLiteral("loading") : QStringLiteral("panel"));
    default:
        break;
    }
    // Other pages are fixed once built, so a difference in one of these parts rebuilds them. An
    // idle microphone intro without a transcript gives "microphoneIntro:startMicrophone:us:0:",
    // and turning busy changes the 0 to 1.
    QString identity = memberName(state.kind) + u':' + memberName(state.primaryAction) + u':'
        + memberName(state.dialect) + u':' + (state.busy ? u'1' : u'0') + u':' + state.transcript;
    if (state.femaleVoice && state.maleVoice)
        identity += u':' + state.femaleVoice->id + u':' + state.maleVoice->id;
    return identity;
}

void OnboardingPresentationView::apply(OnboardingPresentationViewProps props)
{
    // Stored first, because the helpers called below read props_ and the local state refers into
    // it.
    props_ = std::move(props);
    const OnboardingPresentationState& state = props_.state;
    // Only the voice pages widen, and only on a wide enough work surface.
    area_->apply({.wideThreshold = onboardingWideThreshold(state.kind),
                  .progress = EntryHeaderProgress::wizard,
                  .onBack = props_.onBack,
                  .dialect = state.dialect,
                  .showHeaderPills = false});
    stepper_->setVisible(!state.voiceChangeOnly);
    // Every step before the current one counts as done: at step 3 the set is {1, 2}.
    const int current = onboardingStepperStep(state.stage);
    QSet<int> done;
    for (int step = 1; step < current; ++step)
        done.insert(step);
    stepper_->apply({.currentStep = current, .completedSteps = done});

    const QString identity = pageIdentity();
    const OnboardingPageForm form = onboardingPageForm(state.kind);
    // Exception pointers are equal only when both are null or refer to the same exception object.
    // A repeated failure with the same text but a new exception therefore rebuilds the page, and a
    // message or mismatch page is announced again.
    const bool samePage = page_ && identity == pageIdentity_ && state.failure == pageFailure_;
    if (samePage && reusable_) {
        if (form == OnboardingPageForm::recording) {
            ActiveAudioBodyProps body = onboardingRecordingContent(state, *AppLocalizations::of(this));
            body.stop = primaryHandler() ? primaryHandler() : std::function<void()>(ignoreVisual);
            // The cast holds because an identity starting with "recording:" comes only from the
            // recording form, for which buildPage() stores an ActiveAudioBody.
            static_cast<ActiveAudioBody*>(reusable_)->apply(std::move(body));
        } else if (form == OnboardingPageForm::voice && !state.busy) {
            // A loading page has no panel to update, hence the busy test.
            static_cast<VoiceSelectionPanel*>(reusable_)->apply(onboardingVoicePanelProps(props_));
        }
        return;
    }
    // Leaving an unchanged page alone keeps its focus and avoids announcing it twice.
    if (samePage)
        return;
    if (page_) {
        // The old page may be running the handler that led here.
        page_->hide();
        // Deletion waits for the event loop. Until then the old page stays in the layout, but
        // hidden widgets take no space there.
        page_->deleteLater();
    }
    // Cleared before building, since only some pages set it again; a leftover plain pointer would
    // refer to a widget about to be deleted.
    reusable_ = nullptr;
    pageIdentity_ = identity;
    pageFailure_ = state.failure;
    page_ = buildPage();
    // The cast relies on the QVBoxLayout the constructor gave frame_. The stretch of 1 hands the
    // page the height left below the stepper.
    static_cast<QVBoxLayout*>(frame_->layout())->addWidget(page_, 1);
    // Hiding the old page moved the focus to Back: a second Space would undo the step.
    handFocusToMainControl(page_, this);
}

// Centres a page and marks it as the wizard screen. Voice and summary pages are returned without
// this wrapper.
QWidget* OnboardingPresentationView::inSkeleton(QWidget* page)
{
    auto* skeleton = new CenteredScreenSkeleton(page, QMargins(0, 24, 0, 24), frame_);
    ui::markElement(skeleton, {.id = QStringLiteral("onboarding-screen"), .role = QStringLiteral("wizard_screen")});
    return skeleton;
}

// Builds the page from props_ and sets reusable_ when the page can take later states. For a
// recording page that is the inner body, while the returned widget is the skeleton around it.
QWidget* OnboardingPresentationView::buildPage()
{
    const OnboardingPresentationState& state = props_.state;
    const auto texts = AppLocalizations::of(this);
    const std::function<void()> primary = primaryHandler();
    switch (onboardingPageForm(state.kind)) {
    case OnboardingPageForm::intro:
        return inSkeleton(buildIntro());
    case OnboardingPageForm::recording: {
        ActiveAudioBodyProps body = onboardingRecordingContent(state, *texts);
        body.stop = primary ? primary : std::function<void()>(ignoreVisual);
        auto* active = new ActiveAudioBody(std::move(body), frame_);
        reusable_ = active;
        return inSkeleton(active);
    }
    case OnboardingPageForm::message:
        return inSkeleton(buildMessage());
    case OnboardingPageForm::mismatch:
        // Spoken while building, so it is heard once per new page and not on every apply().
        announcer_->announce(texts->speechMismatchTitle());
        return inSkeleton(new SpeechMismatchResultPanel(
            {.expectedSentence = sharedText(SharedText::speechRecognitionTestPhrase),
             .recognizedLine = speechMismatchDetail(state.failure, *texts, state.transcript),
             .retry = primary ? primary : std::function<void()>(ignoreVisual)},
            frame_));
    case OnboardingPageForm::voice:
        return buildVoicePage();
    case OnboardingPageForm::summary:
        // value_or() gives a blank voice where one is absent, instead of throwing on an empty
        // optional.
        return new OnboardingSummaryBody({.dialect = state.dialect,
                                          .femaleVoice = state.femaleVoice.value_or(SystemVoice{}),
                                          .maleVoice = state.maleVoice.value_or(SystemVoice{}),
                                          .finish = primary ? primary : std::function<void()>(ignoreVisual)},
                                         frame_);
    }
    // Reached only when the form matches no case. apply() adds the result to the layout, so this
    // returns an empty widget and not null.
    return new QWidget(frame_);
}

QWidget* OnboardingPresentationView::buildIntro()
{
    const OnboardingIntroContent content = onboardingIntroContent(props_.state, *AppLocalizations::of(this));
    auto* step = new ConfigurationStepFrame({.eyebrow = content.eyebrow,
                                             .title = content.title,
                                             .body = content.body,
                                             .eyebrowId = content.eyebrowId,
                                             .titleId = content.titleId,
                                             .bodyId = content.bodyId},
                                            frame_);
    ui::setKey(step, content.pageKey);
    // Busy shows twice here: the control is drawn disabled and primaryHandler() gives it no press
    // handler.
    auto* control
        = new MicrophoneControl({.state = props_.state.busy ? MicrophoneState::disabled : MicrophoneState::ready,
                                 .placement = MicrophonePlacement::wizard,
                                 .label = content.controlLabel,
                                 .press = primaryHandler(),
                                 .semanticsIdentifier = content.controlId,
                                 .key = content.controlId,
                                 .glyphSize = 22});
    ui::markElement(control, {.id = content.controlId, .role = QStringLiteral("button")});
    step->setContent(gutter(control));
    return step;
}

// Announces the result, then builds its panel. A title with a body is read as one text, joined by
// a space.
QWidget* OnboardingPresentationView::buildMessage()
{
    const OnboardingMessageContent content = onboardingMessageContent(props_.state, *AppLocalizations::of(this));
    announcer_->announce(content.body ? content.title + u' ' + *content.body : content.title);
    const std::function<void()> primary = primaryHandler();
    // Stays empty when the content names no second action. Unlike the primary handler it does not
    // depend on busy.
    std::function<void()> secondary;
    if (content.secondaryAction) {
        const auto perform = props_.actions.performSecondaryAction;
        secondary = [perform, action = *content.secondaryAction] { perform(action); };
    }
    auto* panel = new SystemCheckPanel({.title = content.title,
                                        .body = content.body,
                                        .primaryLabel = content.primaryLabel,
                                        .primary = primary ? primary : std::function<void()>(ignoreVisual),
                                        .ids = content.ids,
                                        .success = content.success,
                                        .secondaryLabel = content.secondaryLabel,
                                        .onSecondary = secondary,
                                        .pageKey = content.pageKey},
                                       frame_);
    // Only the no-signal page gets an outer container, which carries its own identifier and uses
    // the title as its label.
    if (props_.state.kind != Kind::microphoneNoSignal)
        return panel;
    auto* container = new QWidget(frame_);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    ui::setSemantics(container,
                     {.identifier = QStringLiteral("mic-result-no-signal"), .label = content.title, .container = true});
    return container;
}

// Shows a ring while voices load and the selection panel otherwise. A missing voice keeps its
// panel even while busy.
QWidget* OnboardingPresentationView::buildVoicePage()
{
    const OnboardingPresentationState& state = props_.state;
    if (state.busy && state.kind != Kind::voiceMissing) {
        auto* loading = new QWidget(frame_);
        auto* layout = new QVBoxLayout(loading);
        layout->addStretch(1);
        auto* ring = new InkProgressRing(loading);
        ui::setKey(ring, QStringLiteral("voice-catalog-loading"));
        layout->addWidget(ring, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        ui::setSemantics(loading,
                         {.identifier = QStringLiteral("voice-catalog-loading"),
                          .label = AppLocalizations::of(this)->onboardingVoiceListLoadingLabel(),
                          .role = ui::SemanticsRole::live,
                          .container = true});
        return loading;
    }
    auto* panel = new VoiceSelectionPanel(preview_, scroll_, rowKeys_, frame_);
    panel->apply(onboardingVoicePanelProps(props_));
    // The panel is both the page and the reusable widget, so later states reach it without a
    // rebuild.
    reusable_ = panel;
    return panel;
}

} // namespace kelmora
