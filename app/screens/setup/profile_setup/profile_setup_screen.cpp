/*
 * Builds the profile setup screen and keeps it in step with its controller. The widgets are
 * created once; after that the controller's change signal leads to a refresh, which reads the
 * whole state again and hands fresh props to the question row, the level options and the composer.
 * User actions go the other way, as callbacks in those props that call the controller. Draft text
 * and focus travel by separate signals, since they act on the name field directly. Once the state
 * is completed, a refresh only hides the content.
 */
#include "app/screens/setup/profile_setup/profile_setup_screen.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/overlay_scroll_bar.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/components/tutor_identity/tutor_identity_block.h"
#include "app/components/wizard_frame/entry_header_pills.h"
#include "app/components/wizard_frame/back_button.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/components/work_area/product_work_area.h"
#include "app/components/bubbles/profile_question_row.h"
#include "app/screens/setup/profile_setup/profile_composer.h"
#include "app/screens/setup/profile_setup/profile_setup_props.h"
#include "app/learner_language/learner_language_tag.h"
#include "app/texts/app_localizations.h"
#include "app/texts/shared_english_texts.h"
#include "base/detached_task.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelmora {

namespace {

// Left and right margin of the message column: a viewport 1000 wide leaves 904 for the question
// and the level options.
constexpr int messagesSide = 48;

// Runs the callback once the current work is done: through the frame scheduler if the screen has
// one, else on the next turn of the event loop. The timer has the screen as its context, so Qt
// drops the callback if the screen is destroyed first.
void runAfterFrame(QWidget* screen, std::function<void()> callback)
{
    if (ui::FrameScheduler* frames = ui::FrameScheduler::of(screen)) {
        frames->afterFrame(screen, std::move(callback));
        return;
    }
    QTimer::singleShot(0, screen,
                       guardQtCallback(QStringLiteral("profile_setup_screen.after_frame"), std::move(callback)));
}

} // namespace

// The onClose parameter is moved into onClose_, so header_ must take the member, and the member
// must be declared before header_. The tutor is read from dependencies here because the body moves
// them into the controller.
ProfileSetupScreen::ProfileSetupScreen(ProfileSetupScreenDependencies dependencies, std::function<void()> onClose,
                                       QWidget* parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
    , area_(new ProductWorkArea(this))
    , header_(new TopHeader({.back = onClose_}, this))
    , identity_(new TutorIdentityBlock({.tutor = dependencies.tutor,
                                        .blockKey = QStringLiteral("profile-tutor-strip"),
                                        .avatarId = QStringLiteral("chat-header-avatar"),
                                        .nameId = QStringLiteral("chat-tutor-name"),
                                        .metaId = QStringLiteral("chat-tutor-meta"),
                                        .showStyle = true},
                                       this))
    , messages_(new QScrollArea(this))
    , question_(new ProfileQuestionRow(this))
    , levelSection_(new QWidget(this))
    , levelChoices_(new ProfileLevelChoices({}, levelSection_))
    , levelError_(new ui::DecoratedBox(levelSection_))
    , levelErrorText_(new ui::TextView(levelError_))
    , levelCancel_(nullptr)
    , composer_(new ProfileComposer(this))
{
    // Must be set before the move on the next line, since the controller receives the dependencies
    // as they are at that moment.
    dependencies.afterFrame = [this](std::function<void()> callback) { runAfterFrame(this, std::move(callback)); };
    controller_ = new ProfileSetupScreenController(std::move(dependencies));
    controller_->setParent(this);

    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(identity_);

    messages_->setFrameShape(QFrame::NoFrame);
    messages_->setWidgetResizable(true);
    new ui::OverlayScrollBar(messages_, ui::ThumbVisibility::whileScrolling);
    messages_->viewport()->setAutoFillBackground(false);
    ui::setKey(messages_, QStringLiteral("profile-messages"));
    ui::markElement(messages_, {.id = QStringLiteral("chat-messages"), .role = QStringLiteral("conversation_view")});
    auto* content = new QWidget(messages_);
    // An explicit minimum replaces the one the layout would ask for. The scroll area can then
    // narrow the content along with the viewport, where a wide child would otherwise force
    // sideways scrolling.
    content->setMinimumSize(1, 1);
    auto* messagesColumn = new QVBoxLayout(content);
    messagesColumn->setContentsMargins(messagesSide, 24, messagesSide, 24);
    messagesColumn->setSpacing(0);
    messagesColumn->addWidget(question_);

    auto* levelLayout = new QVBoxLayout(levelSection_);
    levelLayout->setContentsMargins(0, 16, 0, 0);
    levelLayout->setSpacing(0);
    ui::setKey(levelSection_, QStringLiteral("profile-level-options"));
    levelLayout->addWidget(levelChoices_);
    levelLayout->addSpacing(16);
    levelLayout->addWidget(new ProfileLevelLegend(levelSection_));
    ui::Decoration errorBox;
    errorBox.radii = ui::CornerRadii::all(9);
    errorBox.fill = DesignTokens::color(Palette::errorTint);
    levelError_->setLayers({errorBox});
    ui::setKey(levelError_, QStringLiteral("profile-error-level"));
    levelErrorText_->setTextStyle(ui::inSans(
        this, {.fontSize = 14, .weight = QFont::Bold, .height = 1.4, .color = DesignTokens::color(Palette::errorRed)}));
    auto* errorLayout = new QVBoxLayout(levelError_);
    errorLayout->setContentsMargins(14, 10, 14, 10);
    errorLayout->addWidget(levelErrorText_);
    // Spacers stay when the error box is hidden. In edit mode without an error, the legend and
    // Cancel are thus 12 + 13 = 25 apart.
    levelLayout->addSpacing(12);
    levelLayout->addWidget(levelError_);
    // Asked only once, here: the button exists only if the controller is already editing when the
    // screen is built, and levelCancel_ stays null otherwise.
    if (controller_->editing()) {
        levelLayout->addSpacing(13);
        levelCancel_ = new ActionButton({.label = AppLocalizations::of(this)->commonCancel(),
                                   .press = onClose_,
                                   .variant = ActionButtonVariant::text,
                                   .semanticsIdentifier = QStringLiteral("profile-edit-cancel"),
                                   .key = QStringLiteral("profile-edit-cancel"),
                                   .fixedSize = QSizeF(98, 48),
                                   .textHover = TextActionHover::surface},
                                  levelSection_);
        levelLayout->addWidget(levelCancel_, 0, Qt::AlignHCenter);
    }
    messagesColumn->addWidget(levelSection_);
    messagesColumn->addStretch();
    // setWidget switches the content's background fill on, so the call that switches it off has to
    // come after this one.
    messages_->setWidget(content);
    // The scroll area fills its widget by default; the work surface shows through instead.
    content->setAutoFillBackground(false);
    // The only stretch in the column: spare height goes to the messages, while header, tutor block
    // and composer keep their own.
    layout->addWidget(messages_, 1);
    layout->addWidget(composer_);
    area_->setChild(column);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area_);

    // Connected after the controller was built, so a signal sent from its constructor is not seen
    // here; the draft and the first refresh at the end of this constructor supply the starting
    // state.
    connect(controller_, &ProfileSetupScreenController::changed, this,
            guardQtCallback(QStringLiteral("profile_setup_screen.changed"), [this] { scheduleRefresh(); }));
    connect(controller_, &ProfileSetupScreenController::draftReplaced, this,
            guardQtCallback(QStringLiteral("profile_setup_screen.draft"),
                            [this](const QString& text) { composer_->setDraftText(text); }));
    connect(controller_, &ProfileSetupScreenController::nameFocusReleased, this,
            guardQtCallback(QStringLiteral("profile_setup_screen.blur"), [this] {
                // The composer has a name field only while it shows one, so both focus handlers
                // look it up at the time of the signal and do nothing on null.
                if (QLineEdit* field = composer_->nameField())
                    field->clearFocus();
            }));
    connect(controller_, &ProfileSetupScreenController::nameFocusRequested, this,
            guardQtCallback(QStringLiteral("profile_setup_screen.focus"), [this] {
                if (QLineEdit* field = composer_->nameField())
                    field->setFocus(Qt::OtherFocusReason);
            }));
    // Hands over a draft the controller may already hold, as draftReplaced reports only later
    // replacements. It comes before the first refresh, which builds the view from the same draft.
    composer_->setDraftText(controller_->draft());
    refresh();
}

ProfileSetupScreen::~ProfileSetupScreen()
{
    // The controller is a child of the screen, so Qt deletes it only after this body, in the base
    // class destructor. Disposing of it here happens while the members its callbacks use still
    // exist.
    controller_->dispose();
}

// With a frame scheduler the refresh is left to it; without one it runs at once, inside the
// controller's signal.
void ProfileSetupScreen::scheduleRefresh()
{
    if (ui::FrameScheduler* frames = ui::FrameScheduler::of(this)) {
        frames->markNeedsRefresh(this, [this] { refresh(); });
        return;
    }
    refresh();
}

// Brings all widgets to the controller's present state. It can run any number of times, as it only
// applies props and changes visibility; the one exception is the first focus, guarded by
// focusedOnce_. A completed state returns early, so the widgets keep their last props and
// rebuilt() is not called.
void ProfileSetupScreen::refresh()
{
    ProfileSetupScreenController& controller = *controller_;
    const ProfileSetupState& state = controller.state();
    if (state.status == ProfileSetupStatus::completed) {
        // Nothing left to show; the navigator replaces the screen.
        area_->hide();
        return;
    }
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const ProfileField field = controller.field();
    QString question = controller.question(field);
    if (controller.editing()) {
        question = sharedText(field == ProfileField::name ? SharedText::profileEditQuestionName
                                                          : SharedText::profileEditQuestionLevel);
    }
    // The question as shown: the edit question in edit mode; what is spoken and translated stays
    // the collecting one.
    const QString id = QStringLiteral("profile-question-") + memberName(field);
    // Captured by value below, so a press on translate asks for the same language whose
    // translation this refresh looked up.
    const QString languageTag = learnerLanguageTag(this);
    question_->apply({.bubbleKey = id,
                      .text = question,
                      .translationKey = id + QStringLiteral("-translation"),
                      .translation = state.questionTranslationFor(languageTag),
                      .pending = state.questionTranslationLoading,
                      .failed = state.questionTranslationFailed,
                      .onReplay = [this] { controller_->replayQuestion(); },
                      .onTranslate = [this, languageTag] { controller_->translateQuestion(languageTag); }});

    const bool levelShown = field == ProfileField::level;
    levelSection_->setVisible(levelShown);
    // While hidden, the options keep their old props, which does no harm because they are applied
    // again in the refresh that shows them.
    if (levelShown) {
        // The choices are disabled while a save runs, so no second level can be picked before the
        // first one is settled.
        levelChoices_->apply({.selected = state.englishLevel,
                              .enabled = state.status != ProfileSetupStatus::saving,
                              .onSelected = [this](EnglishLevel level) { controller_->selectLevel(level); },
                              .choiceWidth = profileLevelChoiceWidth,
                              .selectedBackground = DesignTokens::color(Palette::stateFill)});
        const bool failed = profileLevelSaveFailed(state.status);
        levelError_->setVisible(failed);
        if (failed)
            levelErrorText_->setText(texts->profileSaveError());
    }

    // Applied for both questions, as the composer itself picks its content by field. Outside edit
    // mode onCancel is an empty function, which has to be tested before a call.
    composer_->apply({.field = field,
                      .mode = controller.composerMode(),
                      .view = profileComposerView({.field = field,
                                                   .status = state.status,
                                                   .mode = controller.composerMode(),
                                                   .submitting = controller.submitting(),
                                                   .transcribed = controller.transcribed(),
                                                   .draft = controller.draft(),
                                                   .inputError = controller.inputError(),
                                                   .failure = state.error}),
                      .reading = controller.reading(),
                      .onDraftChanged = [this](const QString& text) { controller_->setDraft(text); },
                      .onSubmit = [this] { controller_->submitText(); },
                      .onStartRecording = [this] { controller_->startRecognition(); },
                      .onStopRecording = [this] { controller_->stopRecognition(); },
                      .onCancel = controller.editing() ? onClose_ : std::function<void()>()});
    // Puts the cursor into the name field the first time it appears, and not on later refreshes,
    // which could pull the focus away from another control. The flag is set when the focus is
    // scheduled, so a refresh before the callback does not schedule it twice. The callback looks
    // the field up again because the composer may have dropped it by then.
    if (!focusedOnce_ && field == ProfileField::name && composer_->nameField()) {
        focusedOnce_ = true;
        runAfterFrame(this, [this] {
            if (QLineEdit* nameField = composer_->nameField())
                nameField->setFocus(Qt::OtherFocusReason);
        });
    }
    // Comes last, so the controller hears of the rebuild only when the question, the levels and
    // the composer hold the new state.
    controller.rebuilt();
}

} // namespace kelmora
