/*
 * Arranges the conversation screen: a header above an area that stacks the training card, the
 * history and whatever stands at the bottom. Props and actions are stored, and refresh derives
 * each part from them, creating, updating or deleting widgets before the area is laid out again.
 * Some parts are deleted here without a reset and tested afterwards, so their members must be
 * pointers that become null by themselves. Resizing selects the header's form and the short-window
 * state, which leads back into refresh. An event filter on the area keeps the dock's height cap
 * current and paints the training band.
 */
#include "app/screens/conversation/surface/conversation_surface.h"

#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/surfaces/composer_dock_card.h"
#include "app/screens/conversation/composer/conversation_composer.h"
#include "app/screens/conversation/composer/dock_status_rows.h"
#include "app/screens/conversation/composer/sending_status_composer.h"
#include "app/screens/conversation/daily_usage/limit_notice.h"
#include "app/screens/conversation/focus_row/conversation_focus_row.h"
#include "app/screens/conversation/focus_row/conversation_mode_pill.h"
#include "app/screens/conversation/header/conversation_header.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/screens/conversation/history/names_notice.h"
#include "app/screens/conversation/surface/dock_height_cap.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace kelmora {

// These three states make the header busy, disable the composer, show the sending card and keep
// the status line away.
bool turnStatusInFlight(HistoryTurnStatus status)
{
    return status == HistoryTurnStatus::sending || status == HistoryTurnStatus::waiting
        || status == HistoryTurnStatus::saving;
}

namespace {

// Takes every item out of the layout, then puts the present widgets back in order.
void relayout(QBoxLayout* column, const QList<std::pair<QWidget*, int>>& widgets, int gap)
{
    // Deleting a layout item removes only the item or spacing; the widget stays with its parent
    // and can be added again.
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
    bool first = true;
    for (const auto& [widget, stretch] : widgets) {
        if (!widget)
            continue;
        // The gap goes only between widgets that are present. With a gap of 8 and the first of
        // three missing, there is one spacing of 8 and none at the top.
        if (!first && gap > 0)
            column->addSpacing(gap);
        column->addWidget(widget, stretch);
        first = false;
    }
}

ComposerDockCardProps dockCardProps(bool highlighted, bool tight = false)
{
    return {.highlighted = highlighted, .sideInset = ConversationSurface::dockSideInset, .tight = tight};
}

ComposerDockCard* makeDockCard(const QString& key, const ComposerDockCardProps& props, QWidget* parent)
{
    auto* card = new ComposerDockCard(props, parent);
    ui::setKey(card, key);
    card->setObjectName(key);
    return card;
}

// Everything but name reads as level, none included, so callers must pass an actual edit;
// refreshDock rules out none beforehand.
QString profileEditName(ProfileEdit edit)
{
    return edit == ProfileEdit::name ? QStringLiteral("name") : QStringLiteral("level");
}

} // namespace

// The layouts must exist before refresh, which casts the area's layout and fills it. The filter on
// area_ lets this class handle that plain widget's resize and paint events.
ConversationSurface::ConversationSurface(const ConversationSurfaceProps& props, ConversationSurfaceActions actions,
                                         QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , actions_(std::move(actions))
    , header_(new ConversationHeader(props.header, actions_.header, this))
    , area_(new QWidget(this))
    , history_(new ConversationHistory(area_))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(area_, 1);
    auto* areaColumn = new QVBoxLayout(area_);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(0);
    area_->installEventFilter(this);
    history_->setActions(actions_.history);
    refresh();
}

void ConversationSurface::apply(const ConversationSurfaceProps& props)
{
    props_ = props;
    refresh();
}

void ConversationSurface::setActions(ConversationSurfaceActions actions)
{
    actions_ = std::move(actions);
    header_->setActions(actions_.header);
    history_->setActions(actions_.history);
    // There is no composer while the level is edited or the composer is hidden; one made later
    // takes the stored actions.
    if (composer_)
        composer_->setActions(actions_.composer);
    // The card's replay lambda holds a copy of the old callback, so the card has to be applied
    // again to pick up the new one.
    refreshTrainingCard();
}

HistoryTurnStatus ConversationSurface::status() const
{
    return props_.history.sessionState.status;
}

// Editing the profile hides the training look without ending the training: the history still gets
// its mainConversation flag from dock.training alone.
bool ConversationSurface::trainingBand() const
{
    return props_.dock.training && props_.history.profileEdit == ProfileEdit::none;
}

// The dock's own content height counts only on a narrow surface that has a dock, measured at the
// area's width; otherwise the cap is worked out without it.
int ConversationSurface::dockCap() const
{
    const bool narrow = width() < Breakpoints::narrowBelow;
    return dockHeightCap({.availableHeight = area_->height(),
                          .focusRow = props_.dock.focusRow.has_value(),
                          .limitNotice = props_.dock.usage.blocks(),
                          .narrowContentHeight = narrow && dock_
                              ? std::optional<int>(dock_->heightForWidth(area_->width()))
                              : std::nullopt});
}

// Some header and history fields are overwritten with values derived here, whatever the caller put
// in them. The parts are refreshed before relayout, which must see the final set of widgets, and
// the cap follows because the dock may be new. The update repaints the band, whose presence may
// have changed.
void ConversationSurface::refresh()
{
    ConversationHeaderProps header = props_.header;
    header.busy = turnStatusInFlight(status());
    header.profileEditActive = props_.history.profileEdit != ProfileEdit::none;
    header.training = trainingBand();
    header_->apply(header);

    ConversationHistoryProps history = props_.history;
    history.mainConversation = !props_.dock.training;
    history_->apply(history);

    refreshAudioIdle();
    refreshTrainingCard();
    refreshSending();
    refreshDockLine();
    refreshDock();
    relayout(static_cast<QBoxLayout*>(area_->layout()),
             {{trainingCard_, 0}, {history_, 1}, {sending_, 0}, {dockLine_, 0}, {dock_, 0}, {profileEdit_, 0}}, 0);
    applyCap();
    area_->update();
}

void ConversationSurface::refreshAudioIdle()
{
    if (!props_.dock.audioIdle) {
        delete audioIdle_;
        return;
    }
    if (audioIdle_)
        return;
    // Automated runs wait for this marker; it has no size and stays shown while it exists.
    audioIdle_ = new QWidget(this);
    audioIdle_->setGeometry(0, 0, 0, 0);
    audioIdle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::markElement(audioIdle_, {.id = QStringLiteral("conversation-audio-idle"), .role = QStringLiteral("status")});
    ui::setSemantics(audioIdle_,
                     {.identifier = QStringLiteral("conversation-audio-idle"),
                      .label = AppLocalizations::of(this)->conversationAudioIdleAccessibility(),
                      .role = ui::SemanticsRole::status});
    // The marker is in no layout, and a child made after its parent is visible stays hidden until
    // it is shown.
    audioIdle_->show();
}

// Needs both the band and a sentence. The lambda copies sentence and callback, so it doesn't
// depend on props_ when pressed.
void ConversationSurface::refreshTrainingCard()
{
    if (!trainingBand() || !props_.dock.trainingSentence) {
        delete trainingCard_;
        return;
    }
    const QString sentence = *props_.dock.trainingSentence;
    const TrainingContextCardProps card{.sentence = sentence,
                                        .onReplay = [replay = actions_.replayTrainingSentence, sentence] {
                                            if (replay)
                                                replay(sentence);
                                        }};
    if (trainingCard_)
        trainingCard_->apply(card);
    else
        trainingCard_ = new TrainingContextCard(card, area_);
}

// The dots show while sending and saving but not while waiting. If the composer is shown, the dock
// stays below this card with its composer disabled.
void ConversationSurface::refreshSending()
{
    if (!turnStatusInFlight(status())) {
        delete sending_;
        return;
    }
    const SendingStatusComposerProps card{.showDots = status() != HistoryTurnStatus::waiting,
                                          .highlighted = trainingBand(),
                                          .rows = {.focusRow = props_.dock.focusRow, .usage = props_.dock.usage}};
    if (sending_)
        sending_->apply(card);
    else
        sending_ = new SendingStatusComposer(card, area_);
}

// Stands in for the composer when that is hidden and no turn is in flight, so the focus row and
// usage stay visible. dockLineRows_ lives inside the card and is used only while the card exists.
void ConversationSurface::refreshDockLine()
{
    if (props_.dock.composerShown || turnStatusInFlight(status())) {
        delete dockLine_;
        return;
    }
    const DockStatusRowsProps rows{.focusRow = props_.dock.focusRow, .usage = props_.dock.usage};
    if (!dockLine_) {
        dockLine_ = makeDockCard(QStringLiteral("chat-composer-dock-line"), dockCardProps(trainingBand(), shortWindow_),
                                 area_);
        dockLineRows_ = new DockStatusRows(rows, dockLine_);
        dockLine_->setChild(dockLineRows_);
    } else {
        dockLine_->apply(dockCardProps(trainingBand(), shortWindow_));
        dockLineRows_->apply(rows);
    }
}

// At most one of the message dock and the profile edit exists after this. Both keep their input in
// composer_, which goes away with its holder, so the old holder is deleted before the other is
// refreshed. Clearing profileEditKind_ keeps it in step with the deleted widget.
void ConversationSurface::refreshDock()
{
    const ProfileEdit edit = props_.history.profileEdit;
    if (!props_.dock.composerShown) {
        delete dock_;
        delete profileEdit_;
        profileEditKind_ = ProfileEdit::none;
        return;
    }
    if (edit == ProfileEdit::none) {
        delete profileEdit_;
        profileEditKind_ = ProfileEdit::none;
        refreshMessageDock();
    } else {
        delete dock_;
        refreshProfileEdit(edit);
    }
}

void ConversationSurface::refreshMessageDock()
{
    ConversationComposerProps composer = props_.dock.composer;
    composer.enabled = !turnStatusInFlight(status());
    composer.insideDock = true;
    composer.training = trainingBand();
    composer.profileEdit = ProfileEdit::none;
    composer.usage = props_.dock.usage;
    composer.shortWindow = shortWindow_;

    // Set when a row comes or goes, so the rows are laid out again only when needed. A new dock
    // sets it as well, because its layout is still empty.
    bool rowsChanged = false;
    if (!dock_) {
        dock_ = makeDockCard(QStringLiteral("chat-composer-dock"), dockCardProps(trainingBand(), shortWindow_), area_);
        auto* content = new QWidget(dock_);
        new QVBoxLayout(content);
        content->layout()->setContentsMargins(0, 0, 0, 0);
        content->layout()->setSpacing(0);
        composer_ = new ConversationComposer(composer, actions_.composer, content);
        dock_->setChild(content);
        rowsChanged = true;
    } else {
        dock_->apply(dockCardProps(trainingBand(), shortWindow_));
        composer_->apply(composer);
    }
    // The content widget isn't stored, so it is found as the composer's parent; the composer must
    // remain its direct child.
    QWidget* content = composer_->parentWidget();
    // Unequal means that the notice is wanted but missing, or present but no longer wanted, so one
    // branch both creates and deletes. The focus row below works the same way.
    if (props_.dock.usage.blocks() != bool(limitNotice_)) {
        rowsChanged = true;
        if (limitNotice_)
            delete limitNotice_;
        else
            limitNotice_ = new LimitNotice(props_.dock.usage, content);
    } else if (limitNotice_) {
        limitNotice_->apply(props_.dock.usage);
    }
    if (props_.dock.focusRow.has_value() != bool(focusRow_)) {
        rowsChanged = true;
        if (focusRow_)
            delete focusRow_;
        else
            focusRow_ = new ConversationFocusRow(*props_.dock.focusRow, content);
    } else if (focusRow_) {
        focusRow_->apply(*props_.dock.focusRow);
    }
    if (focusRow_)
        focusRow_->modePill()->setOneLine(shortWindow_);
    const int gap = shortWindow_ ? shortDockRowGap : dockRowGap;
    // The gap last used is remembered because a change of window height alters the spacing while
    // the rows stay the same.
    if (rowsChanged || gap != dockRowGapShown_) {
        dockRowGapShown_ = gap;
        relayout(static_cast<QBoxLayout*>(content->layout()), {{limitNotice_, 0}, {focusRow_, 0}, {composer_, 1}}, gap);
    }
}

void ConversationSurface::refreshProfileEdit(ProfileEdit edit)
{
    // Name and level have different contents, so a change of kind rebuilds the widget; the same
    // kind keeps it, and with it the composer.
    if (profileEdit_ && profileEditKind_ != edit)
        delete profileEdit_;
    profileEditKind_ = edit;
    ConversationComposerProps composer = props_.dock.composer;
    composer.enabled = !turnStatusInFlight(status());
    composer.insideDock = false;
    composer.training = false;
    // Name is right for the level too, as that case returns before this composer would be used.
    composer.profileEdit = ProfileEdit::name;
    // The name is never blocked by the daily limit and shows no remaining time.
    composer.usage = DailyUsageView();
    if (profileEdit_) {
        // Only the name edit has a composer to update; an existing level edit is left as it
        // stands.
        if (composer_ && edit == ProfileEdit::name)
            composer_->apply(composer);
        return;
    }
    const QString id = QStringLiteral("profile-edit-modal-") + profileEditName(edit);
    profileEdit_ = new QWidget(area_);
    ui::setKey(profileEdit_, id);
    profileEdit_->setObjectName(id);
    ui::setSemantics(profileEdit_,
                     {.identifier = id, .label = AppLocalizations::of(this)->conversationProfileEditAccessibility()});
    auto* column = new QVBoxLayout(profileEdit_);
    column->setContentsMargins(0, 0, 0, 0);
    if (edit == ProfileEdit::level) {
        // The level's choices stand in the history; the dock stays an empty card.
        column->addWidget(makeDockCard(QStringLiteral("profile-level-dock"), dockCardProps(false), profileEdit_));
        return;
    }
    composer_ = new ConversationComposer(composer, actions_.composer, profileEdit_);
    column->addWidget(composer_);
}

// Only the message dock is capped. The limit depends on the area's height, so it is set after each
// refresh and on each resize of the area.
void ConversationSurface::applyCap()
{
    if (dock_)
        dock_->setMaximumHeight(dockCap());
}

void ConversationSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWindowForm();
}

void ConversationSurface::applyWindowForm()
{
    using Form = ConversationHeader::Form;
    // The window's height, not the surface's: a surface still being laid out passes through
    // heights the window never has.
    const bool phone = width() < Breakpoints::narrowBelow;
    const bool shortWindow = window()->height() < shortWindowBelow || phone;
    // A phone width also counts as short, so phone is tested first; otherwise the header would
    // take oneBand there.
    header_->setForm(phone ? Form::phoneBand : shortWindow ? Form::oneBand : Form::full);
    // The header's form is set on each resize, but the costly refresh runs only when the short
    // state flips. A low window that also becomes narrow changes just the header's form here.
    if (shortWindow == shortWindow_)
        return;
    // Stored before refresh, which reads it for the dock's tightness, the one-line pill and the
    // row gap.
    shortWindow_ = shortWindow;
    history_->setShortWindow(shortWindow);
    refresh();
}

bool ConversationSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize)
        applyCap();
    // The filter runs inside the area's paint event, where painting on it is allowed. Its children
    // are painted later and so lie over the band.
    if (watched == area_ && event->type() == QEvent::Paint)
        paintBand();
    return QWidget::eventFilter(watched, event);
}

void ConversationSurface::keyPressEvent(QKeyEvent* event)
{
    const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    // The keypad flag is ignored so that the page keys of the numeric pad work too. With another
    // modifier, such as Shift with Page Down, the key goes to the base class.
    if (!page || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    history_->scrollBar()->triggerAction(event->key() == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                                        : QAbstractSlider::SliderPageStepAdd);
}

void ConversationSurface::paintBand()
{
    if (!trainingBand())
        return;
    // The practice's green stands behind the task card and the history.
    QPainter painter(area_);
    // QRect::bottom is the last row inside the rectangle, hence the + 1: a history at y 60 with
    // height 400 has bottom 459, and the band is 460 high. The area below the history is left
    // unpainted.
    painter.fillRect(QRect(0, 0, area_->width(), history_->geometry().bottom() + 1),
                     DesignTokens::color(Palette::highlightGreen));
}

} // namespace kelmora
