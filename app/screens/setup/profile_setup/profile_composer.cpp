/*
 * Shows the input dock of a profile step and either rebuilds it or refreshes it in place. apply is
 * the way in: it stores the props, compares a structure key, calls rebuild when the key differs,
 * and then lets applyValues push actions, texts and visibility into the widgets. The draft lives
 * in draft_, outside the widgets, so it outlasts a rebuild. A structure may lack some parts, so
 * their pointers are tested before use. A resize of the dock's content runs fitRow, which decides
 * whether Clear has room.
 */
#include "app/screens/setup/profile_setup/profile_composer.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/microphone/audio_level_meter.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/microphone/recording_hint.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/components/surfaces/send_button.h"
#include "app/texts/app_localizations.h"
#include "base/detached_task.h"
#include "base/enum_names.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelmora {

namespace {

constexpr double dockInset = 48;
constexpr int inputHeight = 56;
// Used both to lay the row out and in fitRow to work out the room left, so the two agree.
constexpr int rowGap = 14;
// Between the meter and "Listening…" when the line goes under it.
constexpr int statusRunGap = 4;
// The text's least width beside Clear.
constexpr int leastTextWidth = 96;

// Joins the field's member name and a part into a key: a field named x with the part input gives
// profile-x-input.
QString fieldPart(ProfileField field, const char* part)
{
    return QStringLiteral("profile-") + memberName(field) + u'-' + QString::fromUtf8(part);
}

// A semantics container around a control whose own node is left out.
QWidget* wrapAsButton(QWidget* control, const ui::SemanticsSpec& node, std::function<void()> press, QWidget* parent)
{
    auto* wrapper = new QWidget(parent);
    auto* layout = new QHBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reparented so that hiding or deleting the wrapper takes the control along.
    control->setParent(wrapper);
    layout->addWidget(control);
    ui::hideFromAccessibility(control);
    // The press goes only to the semantics node. A pointer press still lands on the control
    // itself, so the caller has to give the control the same action.
    ui::setSemantics(wrapper, node)->setPressAction(std::move(press));
    return wrapper;
}

} // namespace

// Starts with an empty layout; there is no dock until the first apply.
ProfileComposer::ProfileComposer(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Names the set of widgets the props call for. The level field has one fixed structure, whatever
// the mode. Otherwise the mode and the presence of a cancel action decide, so recording with and
// without cancel are two structures, while a new error or hint is none and is left to applyValues.
QString ProfileComposer::structureKey(const ProfileComposerProps& props) const
{
    if (props.field == ProfileField::level)
        return QStringLiteral("level");
    // The field survives everything else, so typing never loses the focus.
    return memberName(props.mode) + (props.onCancel ? QStringLiteral("|cancel") : QString());
}

void ProfileComposer::apply(const ProfileComposerProps& props)
{
    const QString key = structureKey(props);
    // Stored before rebuild, which reads props_ and not the argument.
    props_ = props;
    // applied_ forces the first build, when there is no earlier key to compare with.
    if (!applied_ || key != structure_) {
        structure_ = key;
        rebuild();
    }
    applied_ = true;
    // Needed after a rebuild too: rebuild leaves Send without an action, the input surface without
    // its fill and border, and the error line without text.
    applyValues();
}

// Changes the draft from code rather than by typing. It does not call onDraftChanged; callers that
// want the owner told do so themselves. With no field on screen the text is only kept, and the
// next field built shows it.
void ProfileComposer::setDraftText(const QString& text)
{
    draft_ = text;
    // Setting an equal text would still move the cursor, so a field that already shows it is left
    // alone.
    if (field_ && field_->text() != text) {
        field_->setText(text);
        field_->setCursorPosition(int(text.size()));
    }
}

QString ProfileComposer::draftText() const
{
    return draft_;
}

// Replaces the whole dock to suit props_: an empty card for the level field, a microphone status
// while processing, and otherwise a row of leading control, main surface and optional Send with
// the error and hint lines under it. It creates the parts; applyValues must run afterwards to fill
// in what changes.
void ProfileComposer::rebuild()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    if (dock_) {
        // Later: the control whose press led here may be inside.
        dock_->hide();
        // Detached at once, so the old dock is out of this widget's tree while it waits for the
        // event loop to delete it.
        dock_->setParent(nullptr);
        dock_->deleteLater();
    }
    // These pointed into the old dock. Any that stay null tell applyValues and fitRow that the new
    // structure has no such part.
    field_ = nullptr;
    inputValue_ = nullptr;
    surface_ = nullptr;
    clear_ = nullptr;
    errorLine_ = nullptr;
    errorBox_ = nullptr;
    hint_ = nullptr;
    leading_ = nullptr;
    rowHost_ = nullptr;
    leadingShown_.reset();
    send_ = nullptr;
    if (props_.field == ProfileField::level) {
        dock_ = new ComposerDockCard({.sideInset = dockInset}, this);
        ui::setKey(dock_, QStringLiteral("profile-level-composer-dock"));
        layout()->addWidget(dock_);
        dock_->show();
        return;
    }
    dock_ = new ComposerDockCard(
        {.elementId = props_.view.elementId, .elementRole = QStringLiteral("voice_composer"), .sideInset = dockInset},
        this);
    ui::setKey(dock_, QStringLiteral("profile-composer"));
    auto* content = new QWidget(dock_);
    rowHost_ = content;
    // Lets eventFilter see the content's resizes and refit the row to the new width.
    content->installEventFilter(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (props_.mode == ProfileComposerMode::processing) {
        column->addWidget(buildProcessing(content));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        // Kept so that applyValues can swap the leading control in place.
        mainRow_ = row;
        leading_ = buildLeading(content);
        leadingShown_ = props_.view.leading;
        row->addWidget(leading_);
        row->addSpacing(rowGap);
        row->addWidget(buildMainSurface(content), 1);
        if (props_.view.showsSend) {
            row->addSpacing(rowGap);
            row->addWidget(buildSend(content));
        }
        column->addLayout(row);
        // The 10 px above the error line go with it: a text view's own margins would not give them.
        errorBox_ = new QWidget(content);
        auto* errorLayout = new QVBoxLayout(errorBox_);
        errorLayout->setContentsMargins(0, 10, 0, 0);
        errorLine_ = new ui::TextView(QString(), ui::inSans(this, TextStyles::fieldError()), errorBox_);
        ui::markElement(
            errorLine_,
            {.id = QStringLiteral("profile-error-") + memberName(props_.field), .role = QStringLiteral("text")});
        errorLayout->addWidget(errorLine_);
        column->addWidget(errorBox_);
        column->addSpacing(10);
        column->addWidget(buildHintRow(content, false));
    }
    dock_->setChild(content);
    layout()->addWidget(dock_);
    dock_->show();
}

// What a press on the leading control does: stop is offered without asking canStartNewAttempt,
// while a start needs it. An empty result means there is nothing to do, and the semantics node is
// then marked as not enabled.
std::function<void()> ProfileComposer::leadingPress() const
{
    if (props_.view.leading == ProfileLeadingControl::stop)
        return props_.onStopRecording;
    return props_.view.canStartNewAttempt ? props_.onStartRecording : std::function<void()>();
}

// Used by the first build and by the later refresh in applyValues, so both give the microphone the
// same state, label, action and key. The processing state does not come from here; buildProcessing
// makes its own control.
MicrophoneProps ProfileComposer::leadingMicrophoneProps() const
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const ProfileLeadingControl leading = props_.view.leading;
    const bool stop = leading == ProfileLeadingControl::stop;
    return {.state = stop ? MicrophoneState::recording : MicrophoneState::ready,
            .placement = MicrophonePlacement::composer,
            .label = leading == ProfileLeadingControl::rerecord ? texts->profileRerecordAction()
                : stop                                          ? texts->commonStopRecording()
                                                                : texts->profileStartRecordingAccessibility(),
            .press = leadingPress(),
            .key = leading == ProfileLeadingControl::rerecord ? fieldPart(props_.field, "rerecord")
                                                              : fieldPart(props_.field, "microphone")};
}

// Builds the control at the start of the row inside its semantics wrapper and returns the wrapper.
// The action goes to both, so a pointer press and an assistive press do the same. applyValues
// later finds the microphone again as a child of this wrapper.
QWidget* ProfileComposer::buildLeading(QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const ProfileLeadingControl leading = props_.view.leading;
    const bool stop = leading == ProfileLeadingControl::stop;
    const std::function<void()> press = leadingPress();
    const MicrophoneProps control = leadingMicrophoneProps();
    auto* microphone = new MicrophoneControl(control, parent);
    const QString id = leading == ProfileLeadingControl::rerecord ? QStringLiteral("composer-rerecord-button")
        : stop                                                    ? QStringLiteral("composer-stop-recording")
                                                                  : QStringLiteral("composer-mic-button");
    // Differs from the control's own label only for the plain microphone; rerecord and stop use
    // one text for both.
    const QString label = leading == ProfileLeadingControl::rerecord ? texts->profileRerecordAction()
        : stop                                                       ? texts->commonStopRecording()
                                                                     : texts->profileRecordNameAccessibility();
    QWidget* wrapper = wrapAsButton(microphone,
                                    {.identifier = id,
                                     .label = label,
                                     .role = ui::SemanticsRole::button,
                                     .container = true,
                                     .enabled = bool(press)},
                                    press, parent);
    if (leading == ProfileLeadingControl::rerecord) {
        ui::markElement(wrapper, {.id = id, .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
        ui::markSharedMaterialComponent(wrapper, ui::MaterialComponent::actionButton,
                                        fieldPart(props_.field, "rerecord"));
    } else {
        ui::markElement(wrapper, {.id = id, .role = QStringLiteral("button")});
    }
    return wrapper;
}

// Returns the wide part of the row: the level meter with its label while recording, otherwise a
// box holding the text field and Clear. Only the second form sets field_, surface_, inputValue_
// and clear_, so they stay null while recording.
QWidget* ProfileComposer::buildMainSurface(QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    if (props_.mode == ProfileComposerMode::recording) {
        // "Listening…" goes under the meter when the two do not fit side by side (a phone's width).
        auto* status = new ui::WrapRow({.between = rowGap, .betweenRuns = statusRunGap},
                                       Qt::AlignLeft | Qt::AlignVCenter, parent);
        ui::setKey(status, QStringLiteral("profile-recording-status"));
        // Starts with the present levels; applyValues feeds it the later readings.
        status->add(new AudioLevelMeter(
            {.levels = props_.reading.levels(), .maximumHeight = 30, .key = QStringLiteral("composer-meter")}, status));
        auto* label
            = new ui::TextView(texts->profileListeningLabel(), ui::inSans(this, TextStyles::errorLabel()), status);
        ui::markElement(label, {.id = QStringLiteral("composer-recording-status"), .role = QStringLiteral("text")});
        status->add(label);
        return status;
    }
    auto* surface = new ui::DecoratedBox(parent);
    surface_ = surface;
    surface->setFixedHeight(inputHeight);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(22, 0, 11, 0);
    row->setSpacing(8);

    // outer and inputValue_ are separate widgets because each carries its own semantics node. The
    // node of inputValue_ is set in applyValues, as its value follows the draft.
    auto* outer = new QWidget(surface);
    ui::setSemantics(outer, {.identifier = QStringLiteral("chat-input-field"), .container = true});
    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    inputValue_ = new QWidget(outer);
    auto* valueLayout = new QHBoxLayout(inputValue_);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->addWidget(inputValue_);
    auto* plain = new QWidget(inputValue_);
    auto* plainLayout = new QHBoxLayout(plain);
    plainLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->addWidget(plain);

    field_ = new QLineEdit(plain);
    ui::setKey(field_, fieldPart(props_.field, "input"));
    field_->setFrame(false);
    field_->setPlaceholderText(texts->profileAnswerPlaceholder());
    const ui::TextStyle fieldStyle = ui::inSans(this, TextStyles::composerInput());
    field_->setFont(fieldStyle.font(font()));
    QPalette colours = field_->palette();
    // A transparent base lets the fill that applyValues gives the surface show through the field.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, DesignTokens::color(Palette::ink));
    colours.setColor(QPalette::PlaceholderText, DesignTokens::color(Palette::softInk));
    field_->setPalette(colours);
    // Brings back what was typed before the rebuild.
    field_->setText(draft_);
    plainLayout->addWidget(field_);
    // textEdited fires for the user's edits and not for setText, so setDraftText does not come
    // back through here.
    connect(field_, &QLineEdit::textEdited, this,
            ui::guarded(QStringLiteral("profile_composer.edit"), [this](const QString& text) {
                draft_ = text;
                // Called through a copy: the callback may lead to apply, which overwrites props_
                // and would destroy the function while it runs.
                if (const std::function<void(const QString&)> changed = props_.onDraftChanged)
                    changed(text);
            }));
    connect(field_, &QLineEdit::returnPressed, this, ui::guarded(QStringLiteral("profile_composer.send"), [this] {
                // Checked at the moment of the key press, because this connection outlives many
                // calls of apply. The action is copied first, as for the draft callback above.
                if (props_.view.canSubmit && props_.onSubmit) {
                    const std::function<void()> submit = props_.onSubmit;
                    submit();
                }
            }));
    row->addWidget(outer, 1);

    {
        // Built whatever showsClear says and then shown or hidden, so its coming and going needs
        // no rebuild and the field keeps the focus.
        auto* clear
            = new ActionButton({.label = texts->profileClearAction(),
                                .press =
                                    [this] {
                                        // The owner is told by hand afterwards, since setDraftText
                                        // stays silent.
                                        setDraftText(QString());
                                        if (const std::function<void(const QString&)> changed = props_.onDraftChanged)
                                            changed(QString());
                                    },
                                .variant = ActionButtonVariant::text,
                                .key = fieldPart(props_.field, "clear"),
                                .minimumSize = QSizeF(86.78125, 34),
                                .textStyle = TextStyles::clearLabel(),
                                .textHover = TextActionHover::surface},
                               surface);
        clear->setMaximumHeight(34);
        ui::markSharedMaterialComponent(clear, ui::MaterialComponent::actionButton, fieldPart(props_.field, "clear"),
                                        QStringLiteral("composer-clear"));
        row->addWidget(clear, 0, Qt::AlignVCenter);
        clear_ = clear;
    }
    return surface;
}

// Creates Send without a press action and with an empty semantics node; applyValues fills in both.
QWidget* ProfileComposer::buildSend(QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    auto* send = new SendButton(parent);
    send_ = send;
    send->setLabel(texts->profileSendAction());
    ui::setKey(send, fieldPart(props_.field, "send"));
    ui::markElement(
        send,
        {.id = QStringLiteral("chat-send"), .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
    // applyValues reaches this wrapper as the button's parent, so no other widget may be put
    // between the two.
    return wrapAsButton(send, {}, {}, parent);
}

// Builds the line under the row: a hint that takes the free width and, when there is a cancel
// action, a Cancel button at its end. Recording has a hint widget of its own, processing a fixed
// label, and the remaining case the review or idle text.
QWidget* ProfileComposer::buildHintRow(QWidget* parent, bool processing)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    auto* rowWidget = new QWidget(parent);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    QWidget* hint = nullptr;
    if (props_.mode == ProfileComposerMode::recording && !processing) {
        hint = new RecordingHint(QStringLiteral("profile-composer-hint"), rowWidget);
    } else {
        const QString text = processing ? texts->profileProcessingLabel()
            : props_.view.reviewHint    ? texts->profileComposerReviewHint()
                                        : texts->profileComposerIdleHint();
        hint = new ui::TextView(text, ui::inSans(this, TextStyles::hint()), rowWidget);
        ui::setKey(hint, QStringLiteral("profile-composer-hint"));
        // Only the review and idle texts can change without a rebuild, so only that view is
        // remembered for applyValues.
        if (!processing)
            hint_ = static_cast<ui::TextView*>(hint);
    }
    ui::markElement(hint, {.id = QStringLiteral("composer-hint"), .role = QStringLiteral("text")});
    row->addWidget(hint, 1);
    if (props_.onCancel) {
        auto* cancel = new ActionButton({.label = texts->commonCancel(),
                                         .press = props_.onCancel,
                                         .variant = ActionButtonVariant::text,
                                         .semanticsIdentifier = QStringLiteral("profile-edit-cancel"),
                                         .key = QStringLiteral("profile-edit-cancel"),
                                         .textHover = TextActionHover::surface},
                                        rowWidget);
        row->addWidget(cancel, 0, Qt::AlignVCenter);
    }
    return rowWidget;
}

// Builds the form shown while processing, which has no text field, no Send and no action on its
// microphone. leading_ stays null here, so applyValues and fitRow leave this microphone alone.
QWidget* ProfileComposer::buildProcessing(QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    auto* column = new QWidget(parent);
    ui::setKey(column, QStringLiteral("profile-processing-control"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* microphone = new MicrophoneControl({.state = MicrophoneState::processing,
                                              .placement = MicrophonePlacement::composer,
                                              .label = texts->profileRecognizingAccessibility(),
                                              .key = QStringLiteral("profile-processing-microphone")},
                                             column);
    QWidget* status = wrapAsButton(microphone,
                                   {.label = texts->profileRecognitionInProgressAccessibility(),
                                    .role = ui::SemanticsRole::live,
                                    .container = true},
                                   {}, column);
    ui::markElement(status,
                    {.id = QStringLiteral("composer-processing-control"),
                     .role = QStringLiteral("status"),
                     .exposeSemanticsIdentifier = false});
    layout->addWidget(status, 0, Qt::AlignLeft);
    layout->addWidget(buildHintRow(column, true));
    return column;
}

// Brings the standing widgets in line with props_. It runs on every apply, also when little has
// changed, so each step has to bear being repeated. The level dock has no parts to refresh.
void ProfileComposer::applyValues()
{
    if (props_.field == ProfileField::level || !dock_)
        return;
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    if (SendButton* send = send_) {
        // An empty action stands for a disabled Send: button and wrapper both lose their press,
        // and the node is marked as not enabled.
        const std::function<void()> submit = props_.view.canSubmit ? props_.onSubmit : std::function<void()>();
        send->setPressAction(submit);
        ui::setSemantics(send->parentWidget(),
                         {.identifier = QStringLiteral("chat-send"),
                          .label = texts->profileSendNameAccessibility(),
                          .role = ui::SemanticsRole::button,
                          .container = true,
                          .enabled = bool(submit)})
            ->setPressAction(submit);
    }
    // When the kind of control changes within one structure, such as a microphone giving way to
    // rerecord, only this widget is swapped, and the text field beside it keeps its focus and
    // cursor.
    if (leading_ && leadingShown_ != props_.view.leading) {
        QWidget* next = buildLeading(leading_->parentWidget());
        delete mainRow_->replaceWidget(leading_, next); // the old item is ours to free
        leading_->hide();
        // Deferred, because this may be running inside the old control's own press.
        leading_->deleteLater();
        leading_ = next;
        leadingShown_ = props_.view.leading;
        // A widget added to a parent that is already visible has to be shown explicitly.
        next->show();
    } else if (leading_) {
        // The same control; its action follows whether a new attempt may start.
        const std::function<void()> press = leadingPress();
        if (auto* microphone = leading_->findChild<MicrophoneControl*>())
            microphone->apply(leadingMicrophoneProps());
        if (ui::SemanticsTag* node = ui::semanticsTagOf(leading_)) {
            // The node's present values are read, one is changed and the whole is written back, so
            // the identifier, label and role from buildLeading survive.
            ui::SemanticsSpec spec = node->spec();
            spec.enabled = bool(press);
            node->update(spec);
            node->setPressAction(press);
        }
    }
    if (surface_) {
        ui::Decoration box;
        // Half of the input height of 56, which makes both ends of the box full half circles.
        box.radii = ui::CornerRadii::all(28);
        box.fill = DesignTokens::color(Palette::paper);
        box.border
            = ui::BorderSide{DesignTokens::color(props_.view.error ? Palette::errorRed : Palette::controlBorder), 1.5};
        surface_->setLayers({box});
    }
    // Both must hold: the props ask for Clear, and the last fitRow found room for it.
    if (clear_)
        clear_->setVisible(props_.view.showsClear && clearFits_);
    if (errorLine_) {
        errorBox_->setVisible(props_.view.error.has_value());
        // Without an error the hidden line simply keeps its last text.
        if (props_.view.error)
            errorLine_->setText(profileInputErrorText(*texts, *props_.view.error));
    }
    if (hint_)
        hint_->setText(props_.view.reviewHint ? texts->profileComposerReviewHint() : texts->profileComposerIdleHint());
    // Gives assistive tools the draft to read and a way to replace it. Setting text there takes
    // the same path as Clear: the draft and the field first, then onDraftChanged through a copy.
    if (inputValue_) {
        ui::setSemantics(inputValue_,
                         {.identifier = QStringLiteral("chat-input-value"),
                          .label = texts->profileNameFieldAccessibility(),
                          .value = draft_,
                          .role = ui::SemanticsRole::text,
                          .container = true})
            ->setSetTextAction([this](const QString& text) {
                setDraftText(text);
                if (const std::function<void(const QString&)> changed = props_.onDraftChanged)
                    changed(text);
            });
    }
    // Looked up by type in the present dock. The height and key repeat those from
    // buildMainSurface, because apply takes a full set of props, so a change to either belongs in
    // both places.
    if (auto* meter = dock_->findChild<AudioLevelMeter*>()) {
        meter->apply({.levels = props_.reading.levels(), .maximumHeight = 30, .key = QStringLiteral("composer-meter")});
    }
}

// Refits the row when its host changes size. After a rebuild rowHost_ names the new content, so
// late events from the old one are ignored. The event is passed on and not consumed.
bool ProfileComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == rowHost_ && event->type() == QEvent::Resize)
        runGuarded(QStringLiteral("profile_composer.fit"), [this] { fitRow(rowHost_->width()); });
    return QWidget::eventFilter(watched, event);
}

// Shares the row's width among the leading control, the field, Clear and Send. The microphone is
// fitted first, since the width it then asks for decides what is left for Clear. Without a leading
// control, as while processing, there is nothing to share.
void ProfileComposer::fitRow(int rowWidth)
{
    if (!leading_)
        return;
    auto* microphone = leading_->findChild<MicrophoneControl*>();
    // Send's width with the gap before it, or 0 when there is no Send.
    const int send = send_ ? send_->sizeHint().width() + rowGap : 0;
    if (microphone)
        microphone->fitBesideField(rowWidth - rowGap - send);
    if (!clear_)
        return;
    const int leading = microphone ? microphone->sizeHint().width() : leading_->sizeHint().width();
    // With a leading control of 56, a Send of 56 and a Clear of 87, a row of 360 leaves 360 - 56 -
    // 14 - 70 = 220, enough for 87 + 96 = 183. A row of 320 leaves 180, so Clear is hidden and the
    // text gets the room.
    clearFits_ = rowWidth - leading - rowGap - send >= clear_->sizeHint().width() + leastTextWidth;
    // Set here as well as in applyValues, because a resize arrives without an apply.
    clear_->setVisible(props_.view.showsClear && clearFits_);
}

} // namespace kelmora
