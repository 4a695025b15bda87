/*
 * Builds the composer's widgets once, then shows, hides and restyles them to match the current
 * props. New props, actions or texts and the learner's edits lead to refresh(), which derives
 * shown_ from props_ and hands it to the refresh methods of the single parts. Edits travel back
 * through draftEdited(), which stores the text in props_ before it tells the owner. The text field
 * is placed by hand in layoutField(), driven by document size and resize events rather than by a
 * layout. builtFrom_ keeps the values some parts were last built from, so a change that those
 * values do not show must reset it first.
 */
#include "app/screens/conversation/composer/conversation_composer.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/microphone/audio_level_meter.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/microphone/recording_hint.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/components/surfaces/send_button.h"
#include "app/conversation/guards/learner_message_limit.h"
#include "app/screens/conversation/composer/composer_text_field.h"
#include "app/screens/conversation/daily_usage/time_left_indicator.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "base/detached_task.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace kelmora {

namespace {

// An upper bound: paintEvent() takes half the box height where that is smaller.
constexpr double fieldRadius = 28;
constexpr double fieldBorderWidth = 1.5;
constexpr int fieldPaddingLeft = 20;
// layoutField() rounds this to whole pixels, so 17 above and 17 below the text.
constexpr double fieldPaddingVertical = 16.5;
constexpr int clearInset = 8;
// Inclusive: a window exactly this wide counts as narrow in horizontalPadding().
constexpr int narrowWindow = 480;
// Between the meter and "Listening…" when the line goes under it.
constexpr int statusRunGap = 4;

ui::TextStyle lineStyle(QRgb color, QFont::Weight weight)
{
    return TextStyles::statusLine().withWeight(weight).withColor(DesignTokens::color(color));
}

// Marks the host the first time and later updates its first tag in place, so repeated refreshes
// never stack up tags. An equal spec is not sent again.
void replaceElement(QWidget* host, const ui::VisualElementSpec& spec)
{
    const QList<ui::ElementTag*> tags = ui::elementTagsOf(host);
    if (tags.isEmpty())
        ui::markElement(host, spec);
    else if (tags.first()->spec() != spec)
        tags.first()->update(spec);
    host->setObjectName(spec.id);
}

// The field's rounded outline, painted behind the text: paper, or the hover tint while the
// daily limit blocks; red while too long, whether focused or not.
class FieldArea : public QWidget {
public:
    explicit FieldArea(QWidget* parent)
        : QWidget(parent)
    {
    }

    // Takes the colours for both focus states at once, so a focus change needs no refresh of the
    // composer. refreshField() calls this on each refresh, and the comparison keeps unchanged
    // colours from causing a repaint.
    void setLook(QRgb border, QRgb focusedBorder, QRgb fill)
    {
        if (border == border_ && focusedBorder == focusedBorder_ && fill == fill_)
            return;
        border_ = border;
        focusedBorder_ = focusedBorder;
        fill_ = fill;
        update();
    }
    void setFocused(bool focused)
    {
        if (focused_ == focused)
            return;
        focused_ = focused;
        update();
    }
    QRgb shownBorder() const noexcept { return focused_ ? focusedBorder_ : border_; }
    // The height the text asks for; the dock may give less, and the field then scrolls.
    void setWantedHeight(int height)
    {
        // layoutField() calls this from within resize events too. Without this check each resize
        // would invalidate the layout again even though the wanted height stayed the same.
        if (height == wanted_)
            return;
        wanted_ = height;
        updateGeometry();
    }
    // The width of 200 is only a preference: the row gives the field its spare width through the
    // stretch factor.
    QSize sizeHint() const override { return {200, wanted_}; }
    // The zero width lets a narrow row squeeze the field, and the fixed height lets it become
    // shorter than its text.
    QSize minimumSizeHint() const override { return {0, ConversationComposer::minimumFieldHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so half of the 1.5 border, 0.75, is taken off each side to
        // keep the whole stroke inside the widget.
        const double inset = fieldBorderWidth / 2;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        // A widget 50 high leaves a box of 48.5 and so a radius of 24.25, which gives fully round
        // ends. From a box height of 56 on, the radius stays at 28 and the sides become straight.
        const double radius = std::min(fieldRadius, box.height() / 2);
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        painter.fillPath(path, QColor::fromRgba(fill_));
        painter.setPen(QPen(QColor::fromRgba(shownBorder()), fieldBorderWidth));
        painter.drawPath(path);
    }

private:
    QRgb border_ = Palette::controlBorder;
    QRgb focusedBorder_ = Palette::selectedBorder;
    QRgb fill_ = Palette::paper;
    bool focused_ = false;
    int wanted_ = ConversationComposer::minimumFieldHeight;
};

QString hintTextOf(const AppLocalizations& texts, ComposerHint hint)
{
    switch (hint) {
    case ComposerHint::processing:
        return texts.profileProcessingLabel();
    case ComposerHint::awaitingTranscript:
        return texts.conversationAwaitingTranscriptHint();
    case ComposerHint::review:
        return texts.profileComposerReviewHint();
    case ComposerHint::idle:
        return texts.profileComposerIdleHint();
    // Both give an empty text: with none there is nothing to say, and while recording a
    // RecordingHint stands in the label's place.
    case ComposerHint::none:
    case ComposerHint::recording:
        break;
    }
    return {};
}

} // namespace

// refresh() returns at once until built_ is set, because it touches widgets that exist only after
// build().
ConversationComposer::ConversationComposer(const ConversationComposerProps& props, ConversationComposerActions actions,
                                           QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , actions_(std::move(actions))
{
    build();
    built_ = true;
    refresh();
    // The values in builtFrom_ say nothing about the language. Without the reset, the microphone,
    // Clear and send would count as unchanged and keep their labels in the old language.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, [this] {
            builtFrom_.reset();
            refresh();
        });
}

// Creates the widgets of all modes together; the layouts skip the hidden ones, so changing the
// mode is only a matter of visibility. It must run once, since it creates a fresh set of widgets
// and layouts each time.
void ConversationComposer::build()
{
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);

    row_ = new QWidget(content_);
    leading_ = new QWidget(row_);
    microphone_ = new MicrophoneControl({}, leading_);
    auto* leadingBox = new QVBoxLayout(leading_);
    leadingBox->setContentsMargins(0, 0, 0, 0);
    leadingBox->addWidget(microphone_);

    // "Listening…" goes under the meter when the two do not fit side by side (a phone's width).
    recordingBody_
        = new ui::WrapRow({.between = rowGap, .betweenRuns = statusRunGap}, Qt::AlignLeft | Qt::AlignVCenter, row_);
    meter_ = new AudioLevelMeter({.barColor = DesignTokens::color(Palette::ink),
                                  .barWidth = 4,
                                  .maximumHeight = 30,
                                  .key = QStringLiteral("composer-meter")},
                                 recordingBody_);
    listening_ = new ui::TextView(recordingBody_);
    listening_->setOptions({.softWrap = false, .maxLines = 1});
    ui::setKey(listening_, QStringLiteral("composer-recording-status"));
    ui::markElement(listening_, {.id = QStringLiteral("composer-recording-status"), .role = QStringLiteral("text")});
    recordingBody_->add(meter_);
    recordingBody_->add(listening_);

    fieldArea_ = new FieldArea(row_);
    fieldArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui::setKey(fieldArea_, QStringLiteral("chat-input-field"));
    field_ = new ComposerTextField(fieldArea_);
    // The field's focus colours the outline that its parent paints, and the parent's size decides
    // where the field goes. Neither widget knows of the other, so eventFilter() connects the two.
    field_->installEventFilter(this);
    fieldArea_->installEventFilter(this);
    connect(field_, &ComposerTextField::draftEdited, this, [this](const QString& text) { draftEdited(text); });
    field_->setSubmit([this] { submit(); });
    // Text that wraps onto another line changes the document's size without resizing any widget,
    // so this signal is what makes the field grow or shrink while the learner types.
    connect(field_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            guardQtCallback(QStringLiteral("composer.field_layout"), [this] { layoutField(); }));
    clear_ = new ActionButton({}, fieldArea_);
    ui::markElement(clear_, {.id = QStringLiteral("composer-clear"), .role = QStringLiteral("button")});

    send_ = new SendButton(row_);
    ui::setKey(send_, QStringLiteral("chat-send"));
    ui::markElement(send_, {.id = QStringLiteral("chat-send"), .role = QStringLiteral("button")});

    // The row's width decides how much room the microphone control may take; eventFilter() passes
    // on what remains after the send button and two gaps.
    row_->installEventFilter(this);
    auto* rowBox = new QHBoxLayout(row_);
    rowBox->setContentsMargins(0, 0, 0, 0);
    rowBox->setSpacing(rowGap);
    rowBox->addWidget(leading_, 0, Qt::AlignVCenter);
    rowBox->addWidget(recordingBody_, 1);
    rowBox->addWidget(fieldArea_, 1);
    // With stretch 0 this takes no spare width while the recording body or the field, each with
    // stretch 1, is visible. When both are hidden it fills the middle and keeps send at the right
    // edge.
    rowBox->addStretch(0);
    rowBox->addWidget(send_, 0, Qt::AlignVCenter);

    errorLine_ = new ui::TextView(content_);
    lengthError_ = new ui::TextView(content_);
    ui::markElement(lengthError_, {.id = QStringLiteral("composer-length-error"), .role = QStringLiteral("text")});

    hintRow_ = new QWidget(content_);
    hintText_ = new ui::TextView(hintRow_);
    ui::setKey(hintText_, QStringLiteral("composer-hint"));
    ui::markElement(hintText_, {.id = QStringLiteral("composer-hint"), .role = QStringLiteral("text")});
    recordingHint_ = new RecordingHint(QStringLiteral("composer-hint"), hintRow_);
    ui::markElement(recordingHint_, {.id = QStringLiteral("composer-hint"), .role = QStringLiteral("text")});
    timeLeft_ = new TimeLeftIndicator(props_.usage, hintRow_);
    counter_ = new ui::TextView(hintRow_);
    counter_->setOptions({.softWrap = false, .maxLines = 1});
    ui::setKey(counter_, QStringLiteral("composer-char-counter"));
    ui::markElement(counter_, {.id = QStringLiteral("composer-char-counter"), .role = QStringLiteral("text")});
    // One parent for the time left and the counter lets the hint row align them to the right as a
    // unit. Both were created under the hint row and move here before they enter the layout.
    auto* statusGroup = new QWidget(hintRow_);
    timeLeft_->setParent(statusGroup);
    counter_->setParent(statusGroup);
    auto* status = new QHBoxLayout(statusGroup);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(rowGap);
    status->addWidget(timeLeft_, 0, Qt::AlignVCenter);
    status->addWidget(counter_, 0, Qt::AlignVCenter);
    auto* hintBox = new QHBoxLayout(hintRow_);
    hintBox->setContentsMargins(0, 0, 0, 0);
    hintBox->setSpacing(12);
    hintBox->addWidget(hintText_, 1);
    hintBox->addWidget(recordingHint_, 1);
    // Right-aligned whether or not a hint stands beside it.
    hintBox->addWidget(statusGroup, 0, Qt::AlignRight | Qt::AlignVCenter);

    // Takes the place of the hint row while a profile answer is edited. Its hints carry the same
    // key and id as those of the hint row, and as only one of the two rows is visible at a time,
    // no two of them show together.
    profileFooter_ = new QWidget(content_);
    ui::setKey(profileFooter_, QStringLiteral("profile-composer-footer"));
    profileHint_ = new ui::TextView(profileFooter_);
    ui::setKey(profileHint_, QStringLiteral("composer-hint"));
    ui::markElement(profileHint_, {.id = QStringLiteral("composer-hint"), .role = QStringLiteral("text")});
    profileRecordingHint_ = new RecordingHint(QStringLiteral("composer-hint"), profileFooter_);
    ui::markElement(profileRecordingHint_, {.id = QStringLiteral("composer-hint"), .role = QStringLiteral("text")});
    cancel_ = new ActionButton({}, profileFooter_);
    auto* footer = new QHBoxLayout(profileFooter_);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(rowGap);
    footer->addWidget(profileHint_, 1);
    footer->addWidget(profileRecordingHint_, 1);
    footer->addWidget(cancel_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(row_);
    // The column has no spacing of its own, so these spacers hold the gaps above the two error
    // lines. They start at zero height and refreshLines() resizes them; the layout owns them.
    errorGap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(errorGap_);
    column->addWidget(errorLine_);
    lengthGap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(lengthGap_);
    column->addWidget(lengthError_);
    column->addWidget(hintRow_);
    column->addWidget(profileFooter_);
}

void ConversationComposer::apply(const ConversationComposerProps& props)
{
    // Must be worked out before props_ is overwritten. Only the step from not blocked to blocked
    // counts, so a later update under the same limit does not take the focus again.
    const bool gainsLimit = !props_.usage.blocks() && props.usage.blocks();
    props_ = props;
    refresh();
    if (gainsLimit && field_->hasFocus())
        field_->clearFocus();
}

// refreshLeading() copies the microphone action into the control, and builtFrom_ does not cover
// actions. Without the reset the button would go on calling the old one.
void ConversationComposer::setActions(ConversationComposerActions actions)
{
    actions_ = std::move(actions);
    builtFrom_.reset();
    refresh();
}

// Finds the hint in use among the four hint widgets, or null when the mode shows none.
// isVisibleTo(this) looks at visibility within the composer, so the answer holds even while the
// window itself is not shown.
QWidget* ConversationComposer::hint() const
{
    for (QWidget* candidate : {static_cast<QWidget*>(hintText_), static_cast<QWidget*>(recordingHint_),
                               static_cast<QWidget*>(profileHint_), static_cast<QWidget*>(profileRecordingHint_)})
        if (candidate->isVisibleTo(this))
            return candidate;
    return nullptr;
}

void ConversationComposer::focusField()
{
    field_->setFocus(Qt::OtherFocusReason);
}

// Keeps the row from collapsing when the field gives way to the recording body or to no body. A
// field that had grown to 120 for its draft leaves the row at 120 as long as the draft is the
// same; an empty or different draft falls back to minimumRowHeight.
int ConversationComposer::rowMinimumHeight() const
{
    if (shown_.showBody && shown_.presentedMode != ComposerMode::recording)
        return minimumRowHeight;
    if (props_.draft.isEmpty())
        return minimumRowHeight;
    if (rememberedText_ == props_.draft && rememberedHeight_ > minimumRowHeight)
        return rememberedHeight_;
    return minimumRowHeight;
}

// The side inset for the composer's own card. Only a profile edit with a transcript or an error in
// a narrow window gets the smaller one: 32 at a window width of 480, but 48 at 481. The width is
// read when refresh() runs, not when the window is resized.
int ConversationComposer::horizontalPadding() const
{
    const bool widened = props_.profileEdit != ProfileEdit::none
        && (shown_.presentedMode == ComposerMode::transcribed || props_.errorText);
    if (widened && window()->width() <= narrowWindow)
        return 32;
    return 48;
}

// The order matters: shown_ comes first because the other steps read it, and the row's minimum
// height and the dock come last because they depend on the remembered field height and the new
// mode.
void ConversationComposer::refresh()
{
    if (!built_)
        return;
    shown_ = composerPresentationOf(props_);
    const BuiltFrom from{.leading = shown_.leading,
                         .usageBlocked = shown_.usageBlocked,
                         .microphoneActs = shown_.microphoneActs,
                         .showBody = shown_.showBody,
                         .sendEnabled = shown_.sendEnabled,
                         .showSend = shown_.showSend,
                         .draftEditable = shown_.draftEditable,
                         .usageScope = props_.usage.scope(),
                         .usageSeconds = props_.usage.remainingSeconds()};
    // Stores the new values and yields the previous ones in one step. An empty result, on the
    // first run or after a reset, makes each comparison below count as a change.
    const std::optional<BuiltFrom> before = std::exchange(builtFrom_, from);
    replaceElement(content_,
                   {.id = shown_.visualId, .role = QStringLiteral("voice_composer"), .explicitSemanticChildren = true});
    if (!before || before->leading != from.leading || before->usageBlocked != from.usageBlocked
        || before->microphoneActs != from.microphoneActs || before->showBody != from.showBody)
        refreshLeading();
    // The body is refreshed every time, as drafts and sound levels change often. The flag only
    // concerns Clear, whose press action depends on whether the draft can be edited.
    refreshBody(!before || before->draftEditable != from.draftEditable);
    // An edit that keeps the field's height brings no resize, yet the height now belongs to it.
    if (rememberedText_ != props_.draft)
        rememberFieldHeight();
    if (!before || before->sendEnabled != from.sendEnabled || before->showSend != from.showSend)
        refreshSend();
    refreshLines();
    refreshHintRow(!before || before->usageScope != from.usageScope || before->usageSeconds != from.usageSeconds);
    refreshProfileFooter();
    // Read after rememberFieldHeight() has had its chance above, since a height that belongs to an
    // older draft is ignored.
    row_->setMinimumHeight(rowMinimumHeight());
    placeInDock();
}

// Sets the look, the action and the accessibility node of the control at the left. The defaults
// cover a ready or limited microphone, and each case changes only what differs. Texts and actions
// are copied here, so a change of either needs another call.
void ConversationComposer::refreshLeading()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const bool blocked = shown_.usageBlocked;
    // An empty function stands for a control that cannot be pressed.
    const std::function<void()> press = shown_.microphoneActs ? actions_.microphone : std::function<void()>();
    MicrophoneProps control{.state = blocked ? MicrophoneState::limited : MicrophoneState::ready,
                            .press = press,
                            .key = QStringLiteral("chat-microphone")};
    ui::SemanticsSpec node{.role = ui::SemanticsRole::button, .excludeChildren = true};
    QString id;
    QString role = QStringLiteral("button");
    switch (shown_.leading) {
    case ComposerLeadingControl::rerecord:
        id = QStringLiteral("composer-rerecord-button");
        control.label = texts->profileRerecordAction();
        control.key = id;
        node.label = control.label;
        // Blocked or without a body, the node loses its button role, so that a screen reader does
        // not offer it as something to press.
        node.role = blocked || !shown_.showBody ? ui::SemanticsRole::none : ui::SemanticsRole::button;
        break;
    case ComposerLeadingControl::stopRecording:
        id = QStringLiteral("composer-stop-recording");
        // Replaces the limited state chosen above, so a running recording looks like one even when
        // the limit blocks.
        control.state = MicrophoneState::recording;
        control.label = texts->commonStopRecording();
        node.label = control.label;
        node.role = blocked ? ui::SemanticsRole::none : ui::SemanticsRole::button;
        node.enabled = !blocked;
        break;
    case ComposerLeadingControl::processing:
        id = QStringLiteral("composer-processing-control");
        role = QStringLiteral("status");
        control.state = MicrophoneState::processing;
        control.label = texts->profileRecognizingAccessibility();
        control.press = {};
        // Replaces the whole node, including the button role set above, so excludeChildren has to
        // be given again.
        node = {.label = texts->profileRecognitionInProgressAccessibility(),
                .role = ui::SemanticsRole::live,
                .excludeChildren = true};
        break;
    case ComposerLeadingControl::microphone:
        id = QStringLiteral("composer-mic-button");
        control.label = texts->profileStartRecordingAccessibility();
        node.label = texts->conversationMicPressToSpeakAccessibility();
        node.role = blocked ? ui::SemanticsRole::none : ui::SemanticsRole::button;
        node.enabled = !blocked;
        break;
    }
    replaceElement(leading_, {.id = id, .role = role, .exposeSemanticsIdentifier = false});
    if (shown_.leading == ComposerLeadingControl::processing) {
        // Nothing to press: the live region around the control says what happens.
        microphone_->apply(control);
        ui::hideFromAccessibility(microphone_);
        ui::setSemantics(leading_, node);
        return;
    }
    // The control the keyboard focuses is the node a screen reader meets.
    node.identifier = id;
    control.semanticsIdentifier = id;
    control.semantics = node;
    microphone_->apply(control);
    ui::showToAccessibility(microphone_);
    // Removes the live region that the processing state may have left on the parent; otherwise a
    // screen reader would still meet it beside the button.
    ui::setSemantics(leading_, {});
}

// Shows the recording body or the field, never both, and neither when showBody is false. The meter
// and its label are updated only while recording.
void ConversationComposer::refreshBody(bool rebuildClear)
{
    const bool recording = shown_.presentedMode == ComposerMode::recording;
    recordingBody_->setVisible(shown_.showBody && recording);
    fieldArea_->setVisible(shown_.showBody && !recording);
    if (recording) {
        meter_->apply({.levels = props_.reading.levels(),
                       .barColor = DesignTokens::color(Palette::ink),
                       .barWidth = 4,
                       .maximumHeight = 30,
                       .key = QStringLiteral("composer-meter")});
        listening_->setTextStyle(ui::inSans(this, lineStyle(Palette::errorRed, QFont::Bold)));
        listening_->setText(AppLocalizations::of(this)->profileListeningLabel());
    }
    // Runs while the field is hidden too, so it already holds the current draft when it comes
    // back.
    refreshField(rebuildClear);
}

void ConversationComposer::refreshField(bool rebuildClear)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const bool blocked = shown_.usageBlocked;
    const bool profileEdit = props_.profileEdit != ProfileEdit::none;
    // After typing, the field already holds this text and the call changes nothing. It matters
    // when the owner supplies another draft, such as a transcript.
    field_->setDraft(props_.draft);
    field_->setSingleLine(profileEdit);
    field_->setLineWrapMode(profileEdit ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    field_->setEnabled(shown_.draftEditable);
    field_->setReadOnly(blocked);
    QString placeholder = texts->conversationMessagePlaceholder();
    // A profile name takes precedence over training when both apply.
    if (props_.profileEdit == ProfileEdit::name)
        placeholder = texts->profileAnswerPlaceholder();
    else if (props_.training)
        placeholder = texts->conversationTrainingPlaceholder();
    field_->setHint(blocked ? QString() : placeholder);
    // Shaped, so that Latin text keeps its kerning.
    const QFont font = ui::inEnglish(TextStyles::composerInput()).font(field_->font());
    if (field_->font() != font)
        field_->setFont(font);

    // The border for a focused field. Too long is tested first, so the red remains even when the
    // limit blocks as well.
    QRgb focused = Palette::selectedBorder;
    if (shown_.tooLong)
        focused = Palette::errorRed;
    else if (blocked)
        focused = Palette::hairline;
    const QRgb fill = blocked ? Palette::hoverTint : Palette::paper;
    static_cast<FieldArea*>(fieldArea_)->setLook(shown_.fieldBorder, focused, fill);
    // The field lies on top of the painted outline, so both need the same fill or its rectangle
    // would stand out.
    field_->setFill(DesignTokens::color(fill));

    ui::setSemantics(fieldArea_, {.identifier = QStringLiteral("chat-input-field"), .container = true});
    ui::SemanticsTag* value
        = ui::setSemantics(field_,
                           {.identifier = QStringLiteral("chat-input-value"),
                            .label = blocked ? texts->conversationBlockedFieldAccessibility() : placeholder,
                            .value = props_.draft,
                            .role = ui::SemanticsRole::text,
                            .enabled = shown_.draftEditable});
    // Lets assistive technology replace the text. When input is not enabled an empty function
    // takes the place of an action set earlier.
    value->setSetTextAction(shown_.inputEnabled ? [this](const QString& replacement) {
        // Setting the text and reporting it are separate steps. Should the field report the change
        // as well, the second report finds the text equal to props_.draft and ends there.
        field_->setDraft(replacement);
        draftEdited(replacement);
    }
                                                : std::function<void(const QString&)>());

    if (rebuildClear)
        clear_->apply({.label = texts->profileClearAction(),
                       .press = shown_.draftEditable ? std::function<void()>([this] {
                           field_->setDraft(QString());
                           draftEdited(QString());
                           // The learner goes on typing: the caret stays in the field, not on the
                           // button that hides now.
                           field_->setFocus(Qt::OtherFocusReason);
                       })
                                                     : std::function<void()>(),
                       .variant = ActionButtonVariant::text,
                       .semanticsIdentifier = QStringLiteral("composer-clear"),
                       .key = QStringLiteral("composer-clear"),
                       .minimumSize = QSizeF(clearMinimumWidth, 33.5),
                       .textColor = DesignTokens::color(Palette::ink),
                       .textStyle = ui::inSans(this, lineStyle(Palette::ink, QFont::Bold))});
    // Comes last because the draft, the font and the width of Clear set above all affect the
    // geometry.
    layoutField();
}

// The width kept free at the right of the text. If Clear asks for 70 and that exceeds the minimum,
// 98 is reserved: 8 between the button and the edge, and 20 between the text and the button.
int ConversationComposer::clearButtonWidth() const
{
    return int(std::ceil(std::max<double>(clearMinimumWidth, clear_->sizeHint().width()))) + 28;
}

void ConversationComposer::layoutField()
{
    // A field too narrow for Clear and some text keeps the text (in a phone's width).
    const bool clearShown = !props_.draft.isEmpty() && fieldArea_->width() - clearButtonWidth() >= leastTextWidth;
    clear_->setVisible(clearShown);
    // In an area 400 wide the text gets 360 without Clear, and 282 when Clear reserves 98.
    const int right = clearShown ? clearButtonWidth() : fieldPaddingLeft;
    const int vertical = int(std::round(fieldPaddingVertical));
    // Asks for the height first and then places the field in the height the area has now. If the
    // layout grants more, the resize event leads back here. The text is measured at the field's
    // present width; if the new width wraps it differently, the document's size signal repeats the
    // step.
    static_cast<FieldArea*>(fieldArea_)
        ->setWantedHeight(std::max(minimumFieldHeight, field_->contentHeight() + 2 * vertical));
    // Before the first layout, or when squeezed, the area can be smaller than its padding, so
    // negative sizes are cut to zero.
    field_->setGeometry(fieldPaddingLeft, vertical, std::max(0, fieldArea_->width() - fieldPaddingLeft - right),
                        std::max(0, fieldArea_->height() - 2 * vertical));
    const QSize clear = clear_->sizeHint();
    clear_->setGeometry(fieldArea_->width() - clearInset - clear.width(), (fieldArea_->height() - clear.height()) / 2,
                        clear.width(), clear.height());
}

// The button is switched off by giving it an empty action, and its node says so too. The action
// goes through submit(), which tests sendEnabled again at the moment of the press.
void ConversationComposer::refreshSend()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    send_->setVisible(shown_.showSend);
    send_->setLabel(texts->profileSendAction());
    send_->setPressAction(shown_.sendEnabled ? std::function<void()>([this] { submit(); }) : std::function<void()>());
    ui::setSemantics(send_,
                     {.identifier = QStringLiteral("chat-send"),
                      .label = texts->conversationSendAccessibility(),
                      .role = ui::SemanticsRole::button,
                      .excludeChildren = true,
                      .enabled = shown_.sendEnabled});
}

// Updates the two lines under the row. They are independent: a failed recording and a text over
// the limit can show together, each with its own gap.
void ConversationComposer::refreshLines()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const bool profileEdit = props_.profileEdit != ProfileEdit::none;
    errorLine_->setVisible(props_.errorText.has_value());
    if (props_.errorText) {
        errorLine_->setTextStyle(ui::inSans(this, lineStyle(Palette::errorRed, QFont::DemiBold)));
        errorLine_->setText(*props_.errorText);
        // The id names the profile answer being edited, so it can change while the line stays
        // visible.
        const QString id = profileEdit ? QStringLiteral("profile-error-") + memberName(props_.profileEdit)
                                       : QStringLiteral("composer-stt-error");
        replaceElement(errorLine_, {.id = id, .role = QStringLiteral("text")});
    }
    // Outside a profile edit the error sits directly under the row, with no gap.
    const int errorGap = props_.errorText && profileEdit ? 10 : 0;
    const int lengthGap = shown_.tooLong ? 4 : 0;
    if (errorGap_->sizeHint().height() != errorGap || lengthGap_->sizeHint().height() != lengthGap) {
        errorGap_->changeSize(0, errorGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
        lengthGap_->changeSize(0, lengthGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Qt does not notice a spacer's changeSize() by itself; the layout must be invalidated
        // before the new gap takes effect.
        content_->layout()->invalidate();
    }
    lengthError_->setVisible(shown_.tooLong);
    if (shown_.tooLong) {
        lengthError_->setTextStyle(ui::inSans(this, lineStyle(Palette::errorRed, QFont::DemiBold)));
        lengthError_->setText(texts->conversationMessageTooLongError());
    }
}

void ConversationComposer::refreshHintRow(bool usageChanged)
{
    const bool profileEdit = props_.profileEdit != ProfileEdit::none;
    hintRow_->setVisible(!profileEdit);
    if (profileEdit)
        return;
    hintRow_->setContentsMargins(0, props_.shortWindow ? 6 : 10, 0, 0);
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    recordingHint_->setVisible(shown_.hint == ComposerHint::recording);
    // With no hint at all both hint widgets hide, while the time left and the counter can still
    // show.
    hintText_->setVisible(shown_.hint != ComposerHint::recording && shown_.hint != ComposerHint::none);
    hintText_->setTextStyle(ui::inSans(this, lineStyle(Palette::mutedInk, QFont::Normal)));
    hintText_->setText(hintTextOf(*texts, shown_.hint));

    if (usageChanged)
        timeLeft_->apply(props_.usage);
    timeLeft_->setVisible(props_.usage.indicator() != DailyIndicator::hidden);
    counter_->setVisible(shown_.counterLength.has_value());
    if (shown_.counterLength) {
        // A message of exactly learnerMessageLimit characters still gets the muted style; the red
        // starts one character later.
        const bool over = *shown_.counterLength > learnerMessageLimit;
        counter_->setTextStyle(ui::inSans(
            this, over ? lineStyle(Palette::errorRed, QFont::DemiBold) : lineStyle(Palette::mutedInk, QFont::Medium)));
        counter_->setText(texts->conversationCharacterCounter(*shown_.counterLength, learnerMessageLimit));
    }
}

// The counterpart of refreshHintRow(): each hides its own row when the other one applies, so both
// must run on every refresh.
void ConversationComposer::refreshProfileFooter()
{
    const bool profileEdit = props_.profileEdit != ProfileEdit::none;
    profileFooter_->setVisible(profileEdit);
    if (!profileEdit)
        return;
    profileFooter_->setContentsMargins(0, 10, 0, 0);
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    profileRecordingHint_->setVisible(shown_.hint == ComposerHint::recording);
    profileHint_->setVisible(shown_.hint != ComposerHint::recording && shown_.hint != ComposerHint::none);
    profileHint_->setTextStyle(ui::inSans(this, lineStyle(Palette::mutedInk, QFont::Normal)));
    profileHint_->setText(hintTextOf(*texts, shown_.hint));
    // Applied on every refresh, so a new cancel action or language arrives here without any
    // comparison.
    cancel_->apply({.label = texts->commonCancel(),
                    .press = actions_.cancelProfileEdit,
                    .variant = ActionButtonVariant::text,
                    .semanticsIdentifier = QStringLiteral("profile-edit-cancel"),
                    .key = QStringLiteral("profile-edit-cancel"),
                    .minimumSize = QSizeF(0, 36),
                    .textStyle = ui::inSans(this, TextStyles::textActionLabel()),
                    .textHover = TextActionHover::surface});
}

// Puts the content straight into the composer when a dock already surrounds it, and otherwise into
// a card of its own. Moving between the two keeps the same widgets, so the draft and caret
// survive.
void ConversationComposer::placeInDock()
{
    if (props_.insideDock) {
        if (dockCard_) {
            outer_->removeWidget(dockCard_);
            // The content must leave the card before the card is deleted, as a widget deletes its
            // children with it. setParent() also hides a widget, which is why show() follows.
            content_->setParent(this);
            outer_->addWidget(content_);
            content_->show();
            delete dockCard_;
        } else if (outer_->indexOf(content_) < 0) {
            outer_->addWidget(content_);
        }
        return;
    }
    const ComposerDockCardProps card{.sideInset = double(horizontalPadding())};
    if (!dockCard_) {
        // Taken out of the outer layout first, so that the content is not managed there while it
        // sits in the card.
        outer_->removeWidget(content_);
        dockCard_ = new ComposerDockCard(card, this);
        dockCard_->setChild(content_);
        outer_->addWidget(dockCard_);
        dockCardInset_ = card.sideInset;
    } else if (dockCardInset_ != card.sideInset) {
        dockCard_->apply(card);
        dockCardInset_ = card.sideInset;
    }
}

// Stores the height together with the draft it was measured for. A hidden field is skipped, since
// its height need not fit the current draft, and the last good pair is what rowMinimumHeight()
// relies on during a recording.
void ConversationComposer::rememberFieldHeight()
{
    if (!fieldArea_->isVisibleTo(this))
        return;
    rememberedText_ = props_.draft;
    rememberedHeight_ = fieldArea_->height();
}

// The single way in for edits by typing, by Clear and by assistive technology. Equal text ends
// here, which stops an edit from going round in circles between field and props.
void ConversationComposer::draftEdited(const QString& text)
{
    if (text == props_.draft)
        return;
    // Stored before the owner hears of it, so an apply() made from within the callback compares
    // against the new text. refresh() follows the callback and so works with whatever props it
    // leaves.
    props_.draft = text;
    if (actions_.draftChanged)
        actions_.draftChanged(text);
    refresh();
}

// Shared by Enter and the send button. The action carries no text: the owner knows the draft from
// draftChanged.
void ConversationComposer::submit()
{
    // Enter follows the send button's rule.
    if (shown_.sendEnabled && actions_.send)
        actions_.send();
}

// Only observes: each event goes on to its widget, which still handles focus and resizing itself.
bool ConversationComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        static_cast<FieldArea*>(fieldArea_)->setFocused(event->type() == QEvent::FocusIn);
    // A changed width can alter the wrapping and the room for Clear, so the field is placed anew.
    // The height is then stored for the current draft, which covers growth that the layout grants
    // only after refresh() has ended.
    if (watched == fieldArea_ && event->type() == QEvent::Resize) {
        runGuarded(QStringLiteral("composer.field_layout"), [this] {
            layoutField();
            rememberFieldHeight();
        });
    }
    // Beside the labelled control a phone's width leaves the field too little: the disc alone.
    if (watched == row_ && event->type() == QEvent::Resize)
        microphone_->fitBesideField(row_->width() - send_->sizeHint().width() - 2 * rowGap);
    return QWidget::eventFilter(watched, event);
}

} // namespace kelmora
