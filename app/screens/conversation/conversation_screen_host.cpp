/*
 * Joins the widget-free conversation controller to the view that shows it. The learner's actions
 * run from the view through the callbacks of layoutActions() into the controller; its changed()
 * signal comes back through scheduleRefresh(), which builds new props with layoutProps() and
 * applies them to the view in a frame callback. Texts and the learner language are looked up from
 * this widget's place in the tree, so the controller's dependency pass waits for the first show
 * and is repeated when the locale changes. Keyboard focus is also settled here, for the composer,
 * the level choice and the failed-message card. On destruction the controller is disposed before
 * the widgets go.
 */
#include "app/screens/conversation/conversation_screen_host.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/wizard_frame/main_control_focus.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/session/conversation_service.h"
#include "app/conversation/session/conversation_session.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/learner_language/learner_language_tag.h"
#include "app/screens/conversation/composer_draft.h"
#include "app/screens/conversation/conversation_screen.h"
#include "app/screens/conversation/conversation_screen_layout_mapping.h"
#include "app/screens/conversation/conversation_speech_feedback.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/screens/conversation/history/conversation_history_end_scroller.h"
#include "app/screens/conversation/history/profile_level_block.h"
#include "app/screens/conversation/surface/conversation_surface.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "base/detached_task.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>

namespace kelmora {

// The two lookups handed to the controller capture this widget and run anew at each call, so they
// follow the scope in which the widget stands at that time.
ConversationScreenHost::ConversationScreenHost(ConversationScreenHostRequest request, QWidget* parent)
    : QWidget(parent)
    , store_(request.store)
    , conversationService_(request.conversationService)
    , voices_(request.voices)
    , isVariantReady_(std::move(request.isVariantReady))
    , startTraining_(std::move(request.startTraining))
    , frames_(request.frames)
    , controller_(new ConversationScreenController({.store = request.store,
                                                    .conversationService = request.conversationService,
                                                    .frames = request.frames,
                                                    .learnerLanguageTag = [this] { return learnerLanguageTag(this); },
                                                    .localizations = [this] { return AppLocalizations::of(this); }},
                                                   std::move(request.exits), std::move(request.request), this))
{
    // layoutProps() reads the controller, the store, the service and the voices, so the view can
    // be built only after all of them are set in the initializer list.
    view_ = new ConversationScreen(layoutProps(), layoutActions(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The scroller is reached through the controller, but the position it moves belongs to the
    // view's history. The two meet here and are parted in the destructor.
    controller_->historyEndScroller().attach(view_->surface()->history()->scrollPosition());
    connect(controller_, &ConversationScreenController::changed, this,
            guardQtCallback(QStringLiteral("conversation_screen.refresh"), [this] { scheduleRefresh(); }));
    // The voice list is read straight from the catalogue in layoutProps(), not through the
    // controller, so its changes need a refresh of their own.
    connect(&voices_, &VoiceCatalogService::changed, this,
            guardQtCallback(QStringLiteral("conversation_screen.voices"), [this] { scheduleRefresh(); }));
    connect(controller_, &ConversationScreenController::focusReleased, this,
            guardQtCallback(QStringLiteral("conversation_screen.focus_release"), [this] { releaseFocus(); }));
    connect(controller_, &ConversationScreenController::composerFocusRequested, this,
            guardQtCallback(QStringLiteral("conversation_screen.composer_focus"), [this] { focusComposer(); }));
    announcer_ = new ui::LiveAnnouncer(this);
    connect(controller_, &ConversationScreenController::announcementRequested, this,
            guardQtCallback(QStringLiteral("conversation_screen.announcement"),
                            [this](const QString& text) { announcer_->announce(text); }));
}

// The controller and the view are children, deleted by the base class after this body, so both can
// still be used here. Once disposed, the controller no longer lets scheduleRefresh() do anything.
ConversationScreenHost::~ConversationScreenHost()
{
    // The sessions stop before the widgets they feed go.
    controller_->dispose();
    // The scroller must not keep the scroll position of a history that is about to be deleted.
    controller_->historyEndScroller().attach(nullptr);
}

// Qt sends a show event each time the widget is shown again, but the scope is connected and the
// first dependency pass run only once.
void ConversationScreenHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (dependenciesSeen_)
        return;
    // Set before the work below, so a show event that arrives during it cannot connect the scope a
    // second time.
    dependenciesSeen_ = true;
    // A UI language chosen at run time reaches the screen only through its scope.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                guardQtCallback(QStringLiteral("conversation_screen.locale"), [this] { dependenciesChanged(); }));
    // The guarded callback is called on the spot, not stored: this is an event handler and not a
    // slot.
    guardQtCallback(QStringLiteral("conversation_screen.dependencies"), [this] { dependenciesChanged(); })();
}

// A locale change before the first show needs no pass of its own, because the first show reads the
// locale that holds by then.
void ConversationScreenHost::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && dependenciesSeen_)
        guardQtCallback(QStringLiteral("conversation_screen.locale"), [this] { dependenciesChanged(); })();
}

// The refresh is asked for even if the controller reports no change, since layoutProps() takes the
// texts from the scope by itself.
void ConversationScreenHost::dependenciesChanged()
{
    controller_->dependenciesChanged();
    scheduleRefresh();
}

void ConversationScreenHost::focusComposer()
{
    // With a composer on screen, its field takes the focus and the level choice is not looked at.
    if (ConversationComposer* composer = view_->surface()->composer()) {
        composer->focusField();
        return;
    }
    // A level edit has no field: its choice of the current level takes the focus.
    const auto* block = view_->surface()->history()->findChild<ProfileLevelBlock*>();
    // With neither a field nor a level choice on screen, the focus stays where it is.
    if (!block)
        return;
    // An empty choice equals no button's level, so without a selected level no button takes the
    // focus.
    const std::optional<EnglishLevel> selected = controller_->fields().profileEdit.selectedLevel;
    for (ProfileLevelButton* button : block->choices()->buttons())
        if (selected == button->level())
            button->setFocus(Qt::OtherFocusReason);
}

void ConversationScreenHost::releaseFocus()
{
    // The window's focus child, also while another window is active.
    QWidget* focused = window()->focusWidget();
    // Focus held elsewhere in the window, outside this screen, is left alone.
    if (focused && isAncestorOf(focused))
        focused->clearFocus();
}

// Refreshes go through the frame scheduler instead of touching the view inside the signal.
// Disposal is tested twice, on asking and on running, because the controller may be disposed
// between the two.
void ConversationScreenHost::scheduleRefresh()
{
    if (controller_->isDisposed())
        return;
    frames_.markNeedsRefresh(this, [this] {
        if (controller_->isDisposed())
            return;
        view_->apply(layoutProps());
        const bool failed = controller_->fields().sessionState.status == ConversationStatus::failed;
        // Only the step from not failed to failed asks for the focus. If three refreshes see
        // failed, failed, idle, the first arms the request, the second leaves it as it stands and
        // the third drops it; a later failure arms it again.
        if (failed && !shownFailure_) {
            failureFocusPending_ = true;
            // The props have just been applied, so the search for the card waits until after the
            // frame.
            frames_.afterFrame(this, [this] { focusFailureAction(); });
        }
        // A failure that has passed takes its open focus request with it, so a later change of the
        // history's height cannot move the focus.
        failureFocusPending_ = failureFocusPending_ && failed;
        shownFailure_ = failed;
    });
}

// Called after the frame that first shows a failure, and again on changes of the history's metrics
// while the request is open. The request ends when the focus is found taken, when the card is
// found, or when the failure passes.
void ConversationScreenHost::focusFailureAction()
{
    if (!failureFocusPending_)
        return;
    // The field went with the sent message; a focus taken since (a header menu) stays.
    if (window()->focusWidget()) {
        // A focus that is already taken settles the matter for this failure; later height changes
        // will not try again.
        failureFocusPending_ = false;
        return;
    }
    // The history may build the card in a later batch; its rows' change of height tries again.
    const QWidget* card = ui::find(view_->surface()->history(), QStringLiteral("chat-reply-error"));
    // The request stays open here, which is what lets the next metrics change try again.
    if (!card)
        return;
    // Closed as soon as the card is there, even if it turns out to have no main control to focus.
    failureFocusPending_ = false;
    if (QWidget* action = mainControlOf(card))
        action->setFocus(Qt::OtherFocusReason);
}

// Gathers one picture of the screen from the controller, the store, the daily limit and the voice
// catalogue. It runs in the constructor and at every refresh and keeps nothing between calls, so
// whatever is read here needs a signal that leads to scheduleRefresh().
ConversationScreenLayoutProps ConversationScreenHost::layoutProps() const
{
    const ConversationScreenController& controller = *controller_;
    const ConversationScreenProps screen = controller.props();
    const TurnList history = controller.session().history();
    std::optional<QString> trainingSentence;
    const std::optional<ApplicationState> state = store_.data();
    // The sentence stays empty unless the store has data, the controller is in training and the
    // session's context is a training one. It is then looked up in this tutor's stored
    // conversation by the id of the turn the training came from.
    if (state && controller.isTraining())
        if (const auto* training = std::get_if<TrainingConversationContext>(&controller.session().context()))
            trainingSentence
                = trainingSentenceOf(state->conversationFor(controller.tutor().id), training->trainingSourceTurnId);
    // Until the store has a configuration and the catalogue its voices, a default configuration
    // and an empty voice list stand in, so the screen can be laid out before either has loaded.
    ConversationScreenLayoutProps props
        = conversationScreenLayoutProps({.screen = screen,
                                         .fields = controller.fields(),
                                         .texts = *AppLocalizations::of(this),
                                         .tutor = controller.tutor(),
                                         .training = controller.isTraining(),
                                         .trainingSentence = trainingSentence,
                                         .configuration = storedConfiguration(store_).value_or(UserConfiguration()),
                                         .focusSummary = ConversationFocusSummary::fromHistory(history),
                                         .usage = conversationService_.dailyLimit().view(),
                                         .voices = voices_.voices().value_or(QList<SystemVoice>()),
                                         .isVariantReady = isVariantReady_});
    // The focus row is part of the props and may be missing. As the props are made anew each time,
    // its callbacks are set here and not in layoutActions(), which runs once.
    if (props.surface.dock.focusRow) {
        ConversationScreenController* target = controller_;
        props.surface.dock.focusRow->toggleMenu = [target] { target->toggleModeMenu(); };
        props.surface.dock.focusRow->pickMode
            = [target](const ConversationModeChoice& choice) { target->pickMode(choice); };
        props.surface.dock.focusRow->changeTopic = [target] { target->changeTopic(); };
    }
    return props;
}

// Called once, for the view's construction. The callbacks therefore hold no state of the screen;
// they ask the controller when they run.
ConversationScreenLayoutActions ConversationScreenHost::layoutActions()
{
    ConversationScreenController* c = controller_;
    // The same composer serves messages and profile edits. This is evaluated at each press or
    // keystroke, so the composer's callbacks follow an edit that starts or ends after they were
    // made.
    const auto editing = [c] { return c->fields().profileEdit.edit != ProfileEdit::none; };
    return {
        .surface
        = {.header = {.openProfileMenu = [c] { c->openProfileMenu(); },
                      .closeProfileMenu = [c] { c->closeProfileMenu(); },
                      .startProfileEdit = [c](ProfileEdit edit) { c->profileEdit().start(edit); },
                      .dialectOpenChanged = [c](bool open) { c->setDialectOpen(open); },
                      .dialectSelected = [c](EnglishDialect dialect) { c->selectDialect(dialect); },
                      .uiLanguageOpenChanged = [c](bool open) { c->setUiLanguageOpen(open); },
                      .voiceChange = [c] { c->requestVoiceChangeAfterInterrupt(); },
                      .toggleClear = [c] { c->toggleClearAfterInterrupt(); },
                      .clearCancel = [c] { c->closeClearConfirmation(); },
                      .clearConfirm = [c] { c->confirmClear(); },
                      .finishRequest = [c] { c->requestFinish(); },
                      .finishCancel = [c] { c->cancelFinish(); },
                      .finishConfirm = [c] { c->confirmFinish(); }},
           .history
           = {.onRetry = [c] { c->retryFailedMessage(); },
              .onEditMessage = [c] { c->editFailedMessage(); },
              .onReplayReply = [c](const TutorReply& reply) { c->replayTutorReply(reply); },
              .onReplayText = [c](const QString& text) { c->replayTutorText(text); },
              .onReplayTexts = [c](const QStringList& texts) { c->replayTutorTexts(texts); },
              .onReplayCorrection = [c](const QString& form, CorrectionKind kind) { c->replayCorrection(form, kind); },
              .onReplayProfileQuestion = [c](const QString& question) { c->profileEdit().replayQuestion(question); },
              .onTranslateReply = [c](const ConversationTurn& turn) { c->translations().translateTutorReply(turn); },
              .onStartTraining =
                  [start = startTraining_](const QString& turnId) {
                      // The host may be given no way to start a training; the action then does
                      // nothing.
                      if (start)
                          start(turnId);
                  },
              .onTranslateStaticText
              = [c](const QString& key, const QString& text) { c->translations().translateStaticTutorText(key, text); },
              .onSelectLevel = [c](EnglishLevel level) { c->profileEdit().selectLevel(level); },
              .onSaveLevel = [c] { c->profileEdit().saveLevel(); },
              .onCancelProfileEdit = [c] { c->profileEdit().cancel(); },
              .onHistoryMetricsChanged =
                  [c, this] {
                      // The scroller hears of the new metrics first. The focus is tried again only
                      // while a failure still waits for its card, and after the frame, when the
                      // new rows are in place.
                      c->historyEndScroller().onHistoryMetricsChanged();
                      if (failureFocusPending_)
                          frames_.afterFrame(this, [this] { focusFailureAction(); });
                  }},
           .composer = {.microphone =
                            [c, editing] {
                                // During a profile edit the microphone dictates the profile
                                // answer, otherwise a message.
                                if (editing())
                                    c->profileEdit().microphone();
                                else
                                    c->microphone();
                            },
                        .send =
                            [c, editing] {
                                // Sending during a profile edit saves the edit, so a typed name
                                // does not go out as a message to the tutor.
                                if (editing())
                                    c->profileEdit().save();
                                else
                                    c->send();
                            },
                        .cancelProfileEdit = [c] { c->profileEdit().cancel(); },
                        .draftChanged =
                            [c, editing](const QString& text) {
                                if (editing()) {
                                    // The profile draft is gone once the controller is disposed,
                                    // hence the null test.
                                    if (ComposerDraft* draft = c->profileDraft())
                                        draft->setTextWithCaretAtEnd(text);
                                    // Comes after the draft has taken the new text, so the edit's
                                    // error is dealt with against what the field now holds.
                                    c->profileEdit().clearErrorForChangedDraft();
                                } else {
                                    // Message text goes through the controller and not straight
                                    // into the draft, because emptying the draft also ends its
                                    // standing as dictated text.
                                    c->editMessageDraft(text);
                                }
                            }},
           .replayTrainingSentence = [c](const QString& text) { c->replayTutorText(text); }},
        // The host answers with a failure where there is no such pane; it goes to the journal.
        .openDictationSettings =
            [service = &conversationService_] {
                // Detached because the view's callback cannot wait for the task.
                runDetached(service->openDictationSettings(),
                            QStringLiteral("conversation_screen.open_dictation_settings"));
            },
        .recheckDictationSettings = [c] { c->session().clearSpeechInputFeedback(); },
    };
}

} // namespace kelmora
