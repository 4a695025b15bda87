/*
 * Builds two stacked bands, a wordmark over a row of controls and a tutor block with action pills
 * at its trailing side, and keeps them in line with props and actions held by value. apply() and
 * setActions() each replace one of these and run refresh(), which updates the tutor block, the
 * controls and the trailing pills in turn. setForm() moves the existing widgets between the bands
 * instead of making new ones and then refreshes as well. Presses and confirmations leave through
 * the action callbacks, and which menu is open comes back through the props.
 */
#include "app/screens/conversation/header/conversation_header.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/pointer_input_gate.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/header_menus/language_variant_header_menu.h"
#include "app/components/header_menus/learner_language_header_menu.h"
#include "app/components/header_menus/menu_stroke_icon.h"
#include "app/components/pills/pill_button.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/components/popovers/confirmation_popover.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/components/tutor_identity/training_mode_badge.h"
#include "app/components/tutor_identity/tutor_identity_block.h"
#include "app/components/wordmark/product_wordmark.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/screens/conversation/header/conversation_header_voice.h"
#include "app/screens/conversation/header/conversation_voice_pill_label.h"
#include "app/screens/conversation/header/learner_profile_actions_popover.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

namespace kelmora {

namespace {

constexpr QMargins primaryPadding{24, 14, 24, 14};
constexpr int wordmarkGap = 12;

// The first band: its content over a hairline along the bottom.
class PrimaryBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Covers only the last pixel row: in a band 80 high it fills y 79 to 80.
        painter.fillRect(QRectF(0, height() - 1, width(), 1), DesignTokens::color(Palette::hairline));
    }
};

// The owner is only the first parent; wordmarkElement() later moves the text into its own element.
ui::TextView* makeWordmark(QWidget* owner)
{
    ui::TextView* wordmark = makeProductWordmark(owner);
    ui::setKey(wordmark, QStringLiteral("app-wordmark-text"));
    ui::markPaintOwner(wordmark, QStringLiteral("primary"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::mutedInk)}});
    return wordmark;
}

// The wordmark's element around its text.
QWidget* wordmarkElement(ui::TextView* wordmark, QWidget* parent)
{
    auto* element = new QWidget(parent);
    ui::setKey(element, QStringLiteral("app-wordmark"));
    ui::markElement(element, {.id = QStringLiteral("app-wordmark"), .role = QStringLiteral("wordmark")});
    auto* box = new QVBoxLayout(element);
    box->setContentsMargins(0, 0, 0, 0);
    // Moves ownership from the header to the element, so hiding or deleting the element takes the
    // text with it.
    wordmark->setParent(element);
    box->addWidget(wordmark);
    return element;
}

// The runs beside the tutor, one above the other. The tutor's band reads their width on one line
// to decide whether they fit beside the name, so that is the widest run's, shown or not (as a
// lone row's own hint is).
class StackedRuns : public QWidget {
public:
    using QWidget::QWidget;

    // Hidden runs count too, as visibility is not checked. Runs of 200 by 30 and 260 by 36 give a
    // width of 260 and a height of 30 + oneBandRunGap + 36; the first run adds no gap because the
    // height is still 0.
    QSize sizeHint() const override
    {
        QSize size(0, 0);
        // Direct children only, or the pills inside each run would be counted as runs of their
        // own.
        for (const QWidget* run : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QSize hint = run->sizeHint();
            size.rheight() += (size.height() > 0 ? ConversationHeader::oneBandRunGap : 0) + hint.height();
            size.setWidth(std::max(size.width(), hint.width()));
        }
        return size;
    }
};

// Adds the element once and keeps its role in step.
void markRole(QWidget* host, const QString& id, const QString& role)
{
    for (ui::ElementTag* tag : ui::elementTagsOf(host))
        if (tag->spec().id == id) {
            // Starts from the existing spec so that only the role changes, and updates the tag
            // only if that makes a difference. Returning here keeps repeated refreshes from adding
            // a second tag with the same id.
            ui::VisualElementSpec spec = tag->spec();
            spec.role = role;
            if (spec != tag->spec())
                tag->update(spec);
            return;
        }
    ui::markElement(host, {.id = id, .role = role, .exposeSemanticsIdentifier = false});
}

} // namespace

// Several members take another as parent or anchor: controls_ needs primary_, the dialect menu
// needs controls_, and each popover needs its pill. Members are initialised in declaration order
// whatever is written here, so the class must declare them in an order that respects this.
ConversationHeader::ConversationHeader(const ConversationHeaderProps& props, ConversationHeaderActions actions,
                                       QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , actions_(std::move(actions))
    , primary_(new PrimaryBand(this))
    , wordmark_(makeWordmark(this))
    , controls_(new ui::WrapRow({.between = controlsGap, .betweenRuns = controlsGap}, Qt::AlignHCenter, primary_))
    , controlsGate_(new ui::PointerInputGate(controls_))
    , dialectMenu_(new LanguageVariantHeaderMenu({}, controls_))
    , voicePill_(new PillButton({}, controls_))
    , voiceLabel_(new ConversationVoicePillLabel(this))
    , identity_(new TutorIdentityBlock({.tutor = props.tutor}, this))
    , trailingColumn_(new StackedRuns(this))
    , trailing_(new ui::WrapRow({.between = trailingGap, .betweenRuns = trailingGap}, Qt::AlignRight, trailingColumn_))
    , profilePill_(new PillButton({}, trailing_))
    , clearPill_(new PillButton({}, trailing_))
    , finishPill_(new PillButton({}, trailing_))
    , profilePopover_(new AnchoredPopover(profilePill_, {}))
    , clearPopover_(new AnchoredPopover(clearPill_, {}))
    , finishPopover_(new AnchoredPopover(finishPill_, {}))
{
    ui::setKey(primary_, QStringLiteral("chat-primary-header"));
    auto* band = new QVBoxLayout(primary_);
    band->setContentsMargins(primaryPadding);
    band->setSpacing(wordmarkGap);
    wordmarkElement_ = wordmarkElement(wordmark_, primary_);
    band->addWidget(wordmarkElement_, 0, Qt::AlignHCenter);
    band->addWidget(controls_);
    controls_->add(dialectMenu_);
    controls_->add(voicePill_);
    // The label was created with the header as parent and is handed to the pill as its content;
    // refreshControls() goes on updating it through voiceLabel_.
    voicePill_->setContent(voiceLabel_);

    // One run beside the tutor; in a narrow window below it, wrapping.
    trailing_->add(profilePill_);
    trailing_->add(clearPill_);
    trailing_->add(finishPill_);
    // Made once, since the profile pill is the only one with a disclosure glyph and the glyph does
    // not depend on the props.
    auto* disclosure = new MenuStrokeIcon({.glyph = MenuStrokeGlyph::chevronDown, .size = 16}, profilePill_);
    ui::markPaintOwner(disclosure, QStringLiteral("disclosure-icon"),
                       {{ui::VisualPaintAspect::glyph, DesignTokens::color(Palette::ink)}});
    profilePill_->setTrailing(disclosure);
    auto* trailingColumn = new QVBoxLayout(trailingColumn_);
    trailingColumn->setContentsMargins(0, 0, 0, 0);
    trailingColumn->setSpacing(oneBandRunGap);
    // The column begins with the trailing run alone; setForm() puts the controls above it, at
    // index 0, when the header becomes a single band.
    trailingColumn->addWidget(trailing_);
    identity_->setTrailing(trailingColumn_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(primary_);
    column->addWidget(identity_);
    // As high as its content needs at its width (a fixed height would be the one-line hint's); the
    // history takes the rest.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Runs after all the layouts exist, because it may create the language menu and place it in
    // one of the rows.
    refresh();
}

void ConversationHeader::apply(const ConversationHeaderProps& props)
{
    props_ = props;
    refresh();
}

// The callbacks are copied into pills, menus and popovers, so replacing actions_ alone would leave
// the children calling the old ones; the refresh hands out the new set.
void ConversationHeader::setActions(ConversationHeaderActions actions)
{
    actions_ = std::move(actions);
    refresh();
}

// Returns null while the row is hidden. isHidden() tests the row's own flag and not that of its
// ancestors, so the answer is also right before the header is first shown.
QWidget* ConversationHeader::controlsRow() const
{
    return controls_->isHidden() ? nullptr : controls_;
}

bool ConversationHeader::controlsTakePointer() const
{
    return controlsGate_->isOpen();
}

LearnerLanguageHeaderMenu* ConversationHeader::languageMenu() const
{
    return languageMenu_;
}

PillButton* ConversationHeader::profilePill() const
{
    return trailing_->isHidden() ? nullptr : profilePill_;
}

// Tests the run and the pill separately: hiding the run for a profile edit leaves the pill's own
// flag unset, while a practice hides just the pill.
PillButton* ConversationHeader::clearPill() const
{
    return trailing_->isHidden() || clearPill_->isHidden() ? nullptr : clearPill_;
}

PillButton* ConversationHeader::finishPill() const
{
    return trailing_->isHidden() ? nullptr : finishPill_;
}

void ConversationHeader::refresh()
{
    TutorIdentityProps identity{.tutor = props_.tutor,
                                .blockKey = QStringLiteral("chat-secondary-header"),
                                .avatarId = QStringLiteral("chat-header-avatar"),
                                .nameId = QStringLiteral("chat-tutor-name"),
                                .metaId = QStringLiteral("chat-tutor-meta"),
                                .oneLineDescription = form_ != Form::full};
    // A practice shows the badge in the place of the meta line, so the ids of that place change
    // with it.
    if (props_.training) {
        identity.metaId = QStringLiteral("training-mode-badge");
        identity.metaSemanticId = QStringLiteral("training-mode-badge");
    }
    identity_->apply(identity);
    refreshMeta();
    refreshControls();
    refreshTrailing();
    updateGeometry();
}

// Two forms, oneBand and phoneBand, drop the first band and keep the controls beside the tutor. A
// change between those two moves only the language menu; a change into or out of the pair moves
// the whole controls row.
void ConversationHeader::setForm(Form form)
{
    if (form == form_)
        return;
    const auto oneBand = [](Form f) { return f == Form::oneBand || f == Form::phoneBand; };
    const bool wasOneBand = oneBand(form_);
    // Must be set before placeLanguageMenu() and refresh(), as both read form_. The old value has
    // already been used for wasOneBand.
    form_ = form;
    wordmarkElement_->setVisible(form == Form::full);
    placeLanguageMenu();
    if (wasOneBand != oneBand(form)) {
        auto* band = static_cast<QBoxLayout*>(primary_->layout());
        auto* column = static_cast<QBoxLayout*>(trailingColumn_->layout());
        if (oneBand(form)) {
            // Taken out of the old layout before the parent changes, then inserted in the new one,
            // so that a single layout manages the row at a time.
            band->removeWidget(controls_);
            controls_->setParent(trailingColumn_);
            column->insertWidget(0, controls_, 0, Qt::AlignRight);
        } else {
            column->removeWidget(controls_);
            controls_->setParent(primary_);
            band->addWidget(controls_);
        }
        // Qt hides a widget when its parent changes, so the row has to be shown again explicitly,
        // unless a profile edit keeps it hidden.
        controls_->setVisible(!props_.profileEditActive);
        // In a single band both the wordmark and the controls are gone from here; hiding the band
        // also removes its padding and its hairline.
        primary_->setVisible(!oneBand(form));
    }
    refresh();
}

// The menu leads the trailing run in phoneBand and comes last among the controls in every other
// form. Does nothing before the menu exists or when it is already in the right row, so it can be
// called freely.
void ConversationHeader::placeLanguageMenu()
{
    if (!languageMenu_)
        return;
    ui::WrapRow* row = form_ == Form::phoneBand ? trailing_ : controls_;
    if (languageMenu_->parentWidget() == row)
        return;
    // The cast relies on this header putting the menu only into controls_ or trailing_, which are
    // both WrapRow. Code that gives the menu another parent would break it.
    static_cast<ui::WrapRow*>(languageMenu_->parentWidget())->remove(languageMenu_);
    if (row == trailing_)
        trailing_->insert(0, languageMenu_);
    else
        controls_->add(languageMenu_);
}

bool ConversationHeader::event(QEvent* event)
{
    // Pills labelled before the header was first shown measured their labels only now.
    if (event->type() == QEvent::Show)
        for (PillButton* pill : {profilePill_, clearPill_, finishPill_, voicePill_})
            pill->updateGeometry();
    // The event is only observed above and still gets QWidget's normal handling.
    return QWidget::event(event);
}

// Creates a badge only when the header enters a practice and passes null when it leaves one;
// refreshes within the same mode keep the current badge.
void ConversationHeader::refreshMeta()
{
    if (metaIsBadge_ == props_.training)
        return;
    metaIsBadge_ = props_.training;
    identity_->setMeta(props_.training ? new TrainingModeBadge(QStringLiteral("chat-tutor-meta"), identity_) : nullptr);
}

void ConversationHeader::refreshControls()
{
    controls_->setVisible(!props_.profileEditActive);
    // While busy the row stays visible and the gate is shut.
    controlsGate_->setOpen(!props_.busy);
    // Null until the language menu is first created. The menu has a gate of its own because
    // phoneBand moves it out of controls_, where the row's gate is attached.
    if (languageGate_)
        languageGate_->setOpen(!props_.busy);

    LanguageVariantMenuProps dialect;
    dialect.current = props_.configuration.currentEnglishDialect;
    dialect.select = actions_.dialectSelected;
    dialect.isReady = props_.isVariantReady;
    // A profile edit overrides the open flag, so the menu does not stay open over a row that has
    // just been hidden.
    dialect.open = props_.dialectMenuOpen && !props_.profileEditActive;
    dialect.openChanged = actions_.dialectOpenChanged;
    dialectMenu_->apply(dialect);

    const AppLocalizations& texts = *AppLocalizations::of(this);
    // Resolved once, so that the visible name, the quality and the accessibility label all
    // describe the same voice.
    const ConversationVoiceShown voice = conversationVoiceShown({.configuration = props_.configuration,
                                                                 .gender = props_.tutor.voiceGender,
                                                                 .voices = props_.voices,
                                                                 .seededName = props_.seededVoiceName,
                                                                 .seededQuality = props_.seededVoiceQuality});
    voiceLabel_->apply(conversationVoicePillName(texts, voice), voice.quality);
    voicePill_->apply({.label = conversationVoicePillAccessibilityLabel(texts, voice),
                       .press = actions_.voiceChange,
                       .appearance = PillButtonAppearance::state,
                       .publicId = QStringLiteral("voice-change-entry"),
                       .key = QStringLiteral("voice-change-entry")});

    // The menu exists only while the environment offers a language choice: it is deleted when the
    // choice is missing and created at the first refresh that finds one.
    LearnerLanguageChoice* choice = ui::UiEnvironment::learnerLanguageChoiceOf(this);
    if (!choice) {
        delete languageMenu_;
        return;
    }
    LearnerLanguageMenuProps language{.choice = choice,
                                      .source = &choice->source(),
                                      .open = props_.uiLanguageMenuOpen && !props_.profileEditActive,
                                      .openChanged = actions_.uiLanguageOpenChanged};
    if (languageMenu_) {
        languageMenu_->apply(language);
    } else {
        languageMenu_ = new LearnerLanguageHeaderMenu(language, controls_);
        controls_->add(languageMenu_);
        // The gates were set at the top of this method, before this one existed, so it needs its
        // state here.
        languageGate_ = new ui::PointerInputGate(languageMenu_);
        languageGate_->setOpen(!props_.busy);
        // A new menu starts in controls_; in phoneBand this moves it to the front of the trailing
        // run straight away.
        placeLanguageMenu();
    }
}

void ConversationHeader::refreshTrailing()
{
    trailing_->setVisible(!props_.profileEditActive);
    // The column is hidden as well as the run, because in a single band it also holds the
    // controls.
    trailingColumn_->setVisible(!props_.profileEditActive);
    // Joined to the open flag of each of the three popovers below, so a profile edit closes them
    // whatever the props say.
    const bool shown = !props_.profileEditActive;
    const AppLocalizations& texts = *AppLocalizations::of(this);

    // While busy the press callback is left empty, so a press has nothing to call. The label joins
    // the name and the English level with a middle dot.
    profilePill_->apply(
        {.label = props_.profile.name + QStringLiteral(" · ") + profileLevelEnglishLabel(props_.profile.englishLevel),
         .press = props_.busy ? std::function<void()>() : actions_.openProfileMenu,
         .appearance = PillButtonAppearance::state,
         .publicId = QStringLiteral("learner-profile-summary"),
         .key = QStringLiteral("learner-profile-summary"),
         .borderColor = DesignTokens::color(Palette::quietBorder)});
    // Captured by value in the builder, so a card made later uses this refresh's profile and
    // callbacks. It carries the busy flag itself, since the menu may still be open when a turn
    // starts.
    const LearnerProfileActionsProps menu{.profile = props_.profile,
                                          .busy = props_.busy,
                                          .startEdit = actions_.startProfileEdit,
                                          .cancel = actions_.closeProfileMenu};
    profilePopover_->apply(
        {.open = shown && props_.profileMenuOpen,
         .builder = [menu](QWidget* parent) { return new LearnerProfileActionsPopover(menu, parent); },
         .offset = QPointF(0, profilePopoverGap),
         .alignment = AnchoredPopoverAlignment::end});

    // A practice has no clear action: the pill is hidden here, and its confirmation is kept closed
    // by the training test below.
    clearPill_->setVisible(!props_.training);
    clearPill_->apply({.label = texts.conversationClearAction(),
                       .press = props_.busy ? std::function<void()>() : actions_.toggleClear,
                       .publicId = QStringLiteral("new-conversation-button"),
                       .key = QStringLiteral("new-conversation-button"),
                       .dimWhenDisabled = true});
    // Copied into the builder, so the texts and callbacks outlive this call. Confirming and
    // cancelling only report to the owner; the card closes when the next props clear the open
    // flag.
    const ConfirmationPopoverProps clear{.title = texts.conversationClearConfirmTitle(),
                                         .body = texts.conversationClearConfirmBody(),
                                         .confirmLabel = texts.conversationClearAction(),
                                         .cancel = actions_.clearCancel,
                                         .confirm = actions_.clearConfirm,
                                         .cancelKey = QStringLiteral("new-conversation-cancel"),
                                         .confirmKey = QStringLiteral("new-conversation-confirm-action"),
                                         .cancelIdentifier = QStringLiteral("new-conversation-cancel"),
                                         .confirmIdentifier = QStringLiteral("new-conversation-confirm-action")};
    clearPopover_->apply(
        {.open = shown && !props_.training && props_.clearConfirmOpen,
         .builder =
             [clear](QWidget* parent) {
                 auto* card = new ConfirmationPopover(clear, parent);
                 ui::setKey(card, QStringLiteral("new-conversation-confirm"));
                 ui::markElement(card,
                                 {.id = QStringLiteral("new-conversation-confirm"), .role = QStringLiteral("popover")});
                 return card;
             },
         .offset = QPointF(0, confirmPopoverGap),
         .alignment = AnchoredPopoverAlignment::end});

    // A practice is left at once, so "End practice" stays available while a turn is in flight.
    const bool finishActs = !props_.busy || props_.training;
    // Used as the semantics identifier and, with "-button" added, as the key: a practice gives
    // "finish-training" and "finish-training-button".
    const QString finishId
        = props_.training ? QStringLiteral("finish-training") : QStringLiteral("finish-conversation");
    // With a turn in flight an ordinary conversation gets an empty press and a practice keeps
    // finishRequest; with none in flight both have it.
    finishPill_->apply(
        {.label = props_.training ? texts.conversationFinishTrainingAction() : texts.conversationFinishAction(),
         .press = finishActs ? actions_.finishRequest : std::function<void()>(),
         .appearance = props_.training ? PillButtonAppearance::trainingFinish : PillButtonAppearance::action,
         .semanticsIdentifier = finishId,
         .key = finishId + QStringLiteral("-button"),
         .dimWhenDisabled = true});
    // Read back after apply(), so the role covers both reasons for an inert pill: a turn in flight
    // and a finishRequest that was never set. The id stays "chat-finish" in each case.
    markRole(finishPill_, QStringLiteral("chat-finish"),
             finishPill_->props().press ? QStringLiteral("button") : QStringLiteral("text"));
    const ConfirmationPopoverProps finish{.title = texts.conversationFinishConfirmTitle(),
                                          .body = texts.conversationFinishConfirmBody(),
                                          .confirmLabel = texts.conversationFinishAction(),
                                          .cancel = actions_.finishCancel,
                                          .confirm = actions_.finishConfirm,
                                          .cancelKey = QStringLiteral("finish-conversation-cancel"),
                                          .confirmKey = QStringLiteral("finish-conversation-confirm-action"),
                                          .cancelIdentifier = QStringLiteral("finish-conversation-cancel"),
                                          .confirmIdentifier = QStringLiteral("finish-conversation-confirm-action")};
    // The training test keeps this confirmation closed during a practice even if finishConfirmOpen
    // is set, as its texts and actions are those of an ordinary conversation.
    finishPopover_->apply({.open = shown && !props_.training && props_.finishConfirmOpen,
                           .builder =
                               [finish](QWidget* parent) {
                                   auto* card = new ConfirmationPopover(finish, parent);
                                   ui::setKey(card, QStringLiteral("finish-conversation-confirm"));
                                   ui::markElement(card,
                                                   {.id = QStringLiteral("finish-conversation-confirm"),
                                                    .role = QStringLiteral("popover")});
                                   return card;
                               },
                           .offset = QPointF(0, confirmPopoverGap),
                           .alignment = AnchoredPopoverAlignment::end});
}

} // namespace kelmora
