/*
 * Turns the conversation's props into the rows of one lazily built column and keeps them matched
 * as the props change. A refresh plans the rows before and after the turns, swaps only the stretch
 * of column items that differs, then refills the widgets already built. The column calls back by
 * index for a row it needs, and the same make and fill steps serve that path. Both paths read the
 * last stored props and plans, so these must be in place before the column is changed. Row
 * callbacks look the actions up when pressed, which lets the actions be replaced without touching
 * the rows.
 */
#include "app/screens/conversation/history/conversation_history.h"

#include "app/components/bubbles/learner_bubble.h"
#include "app/components/bubbles/profile_question_row.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/lazy_column.h"
#include "app/components/foundation/overlay_scroll_bar.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/core/model/tutor_reply_paragraphs.h"
#include "app/learner_language/learner_language_tag.h"
#include "app/screens/conversation/history/history_end_keeper.h"
#include "app/screens/conversation/history/history_rows.h"
#include "app/screens/conversation/history/history_scroll_bar_position.h"
#include "app/screens/conversation/history/names_notice.h"
#include "app/screens/conversation/history/profile_level_block.h"
#include "app/screens/conversation/history/tutor_reply_error_card.h"
#include "app/screens/conversation/history/tutor_turn.h"
#include "app/screens/conversation/history/variant_history_marker.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "app/texts/shared_english_texts.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace kelmora {

namespace {

// These keys are a row's identity from one refresh to the next: a row planned again under the same
// key keeps its widget. Within one plan each key must stay unique, or two rows would claim the
// same widget.
const QString greetingKey = QStringLiteral("greeting");
const QString noticeKey = QStringLiteral("names-notice");
const QString openingKey = QStringLiteral("training-opening");
const QString pendingKey = QStringLiteral("pending");
const QString typingKey = QStringLiteral("typing");
const QString failedMessageKey = QStringLiteral("failed-message");
const QString failedKey = QStringLiteral("failed");
const QString levelBlockKey = QStringLiteral("profile-level-block");
constexpr int failedRowWidth = 413;
// A turn not built yet: which rows are dialect markers is known only once their turns are read.
constexpr int turnGap = 16;
constexpr int estimatedTurnHeight = 420;
// What any other row not built yet stands for.
constexpr int estimatedRowHeight = 120;
constexpr QMargins listPadding{48, 24, 48, 24};
constexpr int shortWindowEndPadding = 8;
// In a phone's width, as the dock's side inset.
constexpr int narrowSidePadding = 16;

// The id doubles as the check that a marker row still belongs to its turn: applyTurnRow compares
// it with the row's object name. Turn id "t7" gives "variant-switch-note-t7".
QString markerId(const QString& turnId)
{
    return QStringLiteral("variant-switch-note-") + turnId;
}

// These statuses put the learner's message in the tail as a pending bubble; only waiting adds the
// typing row below it.
bool inFlight(HistoryTurnStatus status)
{
    return status == HistoryTurnStatus::sending || status == HistoryTurnStatus::waiting
        || status == HistoryTurnStatus::saving;
}

// Every value but level falls to "name", so callers use it only while an edit is open.
QString profileField(ProfileEdit edit)
{
    return edit == ProfileEdit::level ? QStringLiteral("level") : QStringLiteral("name");
}

// The typing bubble in its element at the left.
class TypingRow : public ui::ConstrainedBox {
public:
    explicit TypingRow(QWidget* parent)
        : ConstrainedBox(parent)
    {
        ui::markElement(this,
                        {.id = QStringLiteral("chat-typing-indicator"), .role = QStringLiteral("typing_indicator")});
        setRule({});
        setChild(new TutorTypingBubble(QStringLiteral("chat-typing-indicator"), this));
    }
};

// The failed reply: at most 413 wide at the left, the element "chat-reply-error".
class FailedRow : public ui::ConstrainedBox {
public:
    explicit FailedRow(QWidget* parent)
        : ConstrainedBox(parent)
    {
        setRule({.fill = true, .maximum = failedRowWidth});
    }

    void apply(const TutorReplyErrorCardProps& props)
    {
        // The first call builds the card with its props; later calls update that same card, so a
        // second failure shown in a kept row does not stack another card.
        if (card_) {
            card_->apply(props);
            return;
        }
        card_ = new TutorReplyErrorCard(props, this);
        ui::markElement(card_, {.id = QStringLiteral("chat-reply-error"), .role = QStringLiteral("card")});
        setChild(card_);
    }

private:
    TutorReplyErrorCard* card_ = nullptr;
};

} // namespace

ConversationHistory::ConversationHistory(QWidget* parent)
    : QWidget(parent)
    , area_(new QScrollArea(this))
    , column_(new ui::LazyColumn(listPadding))
    , scrollbar_(nullptr)
    , keeper_(nullptr)
    , position_(nullptr)
{
    area_->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: Tab goes through the controls in it, and Page Up and Page Down
    // from any of them reach the area.
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setWidgetResizable(true);
    area_->setAutoFillBackground(false);
    area_->viewport()->setAutoFillBackground(false);
    // The column is created without a parent; setWidget hands its ownership to the scroll area.
    area_->setWidget(column_);
    // setWidget makes the column opaque; the practice's band shows through the history.
    column_->setAutoFillBackground(false);
    ui::setKey(area_, QStringLiteral("chat-messages"));
    scrollbar_ = new ui::OverlayScrollBar(area_, ui::ThumbVisibility::always);
    keeper_ = new HistoryEndKeeper(area_);
    position_ = new HistoryScrollBarPosition(area_);
    // The column asks for a row by its index when it needs one, which can be long after the
    // refresh that planned it. buildRow therefore reads the members as they are at that time,
    // never a copy taken here.
    column_->setBuilder([this](qsizetype index) { return buildRow(index); });
    column_->openAtEnd();
    // The callback is copied before the call, so it stays alive even if it leads to setActions and
    // replaces the stored one while running.
    column_->setHeightChanged([this] {
        if (const std::function<void()> changed = actions_.onHistoryMetricsChanged)
            changed();
    });
}

QScrollBar* ConversationHistory::scrollBar() const
{
    return area_->verticalScrollBar();
}

void ConversationHistory::setActions(ConversationHistoryActions actions)
{
    // Rows already built follow the new actions without a refresh, since their callbacks read this
    // member at the press. An action left empty makes its press do nothing.
    actions_ = std::move(actions);
}

void ConversationHistory::resizeEvent(QResizeEvent*)
{
    // No layout manages the area, so it is sized by hand. The padding follows, because the new
    // width may have crossed the narrow limit.
    area_->setGeometry(rect());
    applyPadding();
}

void ConversationHistory::listenToScopes()
{
    // Runs its body once, at the first apply, and not in the constructor, when the widget may not
    // yet stand under its providers. The scopes are looked up only then, so the history must be in
    // its place in the widget tree before props are applied; repeated applies do not connect
    // twice.
    if (listening_)
        return;
    listening_ = true;
    // Needed because new texts do not show up in the row keys or turn stamps: without the forced
    // pass, rows with the same keys would be kept with their old wording. The refresh reuses the
    // props last applied.
    auto again = [this] {
        forceNext_ = true;
        refresh();
    };
    if (ui::UiEnvironment* environment = ui::UiEnvironment::providerOf(this, ui::UiScope::dailyUsageBlocked))
        connect(environment, &ui::UiEnvironment::dailyUsageBlockedChanged, this,
                ui::guarded(QStringLiteral("conversation_history.blocked"), again));
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                ui::guarded(QStringLiteral("conversation_history.texts"), again));
}

void ConversationHistory::setShortWindow(bool shortWindow)
{
    shortWindow_ = shortWindow;
    applyPadding();
}

void ConversationHistory::applyPadding()
{
    // Starts from the full padding each time, so leaving a short or narrow window restores it. The
    // two cases are independent: a window both short and narrow gets 16 at the sides, 24 at the
    // top and 8 at the bottom. A width of 0 says nothing about the window yet and keeps the wide
    // sides.
    QMargins padding = listPadding;
    if (shortWindow_)
        padding.setBottom(shortWindowEndPadding);
    if (width() > 0 && width() < Breakpoints::narrowBelow) {
        padding.setLeft(narrowSidePadding);
        padding.setRight(narrowSidePadding);
    }
    column_->setPadding(padding);
}

void ConversationHistory::apply(const ConversationHistoryProps& props)
{
    // The props are stored first, since refresh and every row filled by it read them from the
    // member.
    props_ = props;
    listenToScopes();
    refresh();
}

QList<ConversationHistory::Plan> ConversationHistory::headPlan() const
{
    QList<Plan> rows;
    const ConversationHistoryProps& p = props_;
    // A profile edit replaces the whole conversation, so nothing else is planned. The key carries
    // the field: going from the name question to the level question changes the head and makes
    // refresh lay the list out anew.
    if (p.profileEdit != ProfileEdit::none) {
        rows.append({RowKind::profileQuestion, QStringLiteral("profile-question-") + profileField(p.profileEdit)});
        if (p.profileEdit == ProfileEdit::level)
            rows.append({RowKind::levelBlock, levelBlockKey});
        return rows;
    }
    if (p.mainConversation) {
        rows.append({RowKind::greeting, greetingKey});
        rows.append({RowKind::namesNotice, noticeKey, 12});
    }
    // The gap of 16 separates the opening from the names notice; without the main conversation it
    // is the first row, and the list's own padding is enough.
    if (p.openingMessage)
        rows.append({RowKind::trainingOpening, openingKey, p.mainConversation ? 16 : 0});
    return rows;
}

qsizetype ConversationHistory::shownTurnCount() const
{
    // The turns stay in the props during a profile edit; they only count as not shown, so closing
    // the edit brings them back.
    return props_.profileEdit == ProfileEdit::none ? props_.turns.size() : 0;
}

QList<ConversationHistory::Plan> ConversationHistory::tailPlan() const
{
    QList<Plan> rows;
    const ConversationHistoryProps& p = props_;
    if (p.profileEdit != ProfileEdit::none)
        return rows;
    const HistorySessionState& session = p.sessionState;
    // When the text in flight is the opening message itself, the head already shows it, and a
    // pending bubble would show it a second time.
    if (inFlight(session.status) && (!p.openingMessage || session.text != *p.openingMessage))
        rows.append({RowKind::pending, pendingKey, 16});
    if (session.status == HistoryTurnStatus::waiting)
        rows.append({RowKind::typing, typingKey, 16});
    // A failed message stays visible above its error card. With an empty text there is no bubble
    // to show and the card stands alone.
    if (session.status == HistoryTurnStatus::failed) {
        if (!session.text.isEmpty())
            rows.append({RowKind::failedMessage, failedMessageKey, 16});
        rows.append({RowKind::failed, failedKey, 16});
    }
    return rows;
}

QWidget* ConversationHistory::makeRow(const Plan& row)
{
    // The row comes back without its content; buildRow fills it right after through applyRow. The
    // widget type chosen here for a kind must match the cast applyRow makes for that kind, so the
    // two switches are changed together.
    ++rowsMade_;
    switch (row.kind) {
    case RowKind::greeting:
    case RowKind::trainingOpening:
        return new StaticTutorTextRow(column_);
    case RowKind::namesNotice: {
        auto* box = new ui::ConstrainedBox(column_);
        box->setRule(tutorTurnWidthRule());
        box->setChild(new NamesNotice({}, box));
        return box;
    }
    case RowKind::pending:
    case RowKind::failedMessage:
        return new LearnerBubble({.bubbleKey = QStringLiteral("chat-bubble-user")}, column_);
    case RowKind::typing:
        return new TypingRow(column_);
    case RowKind::failed:
        return new FailedRow(column_);
    case RowKind::levelBlock:
        return new ProfileLevelBlock({}, column_);
    case RowKind::profileQuestion:
        return new ProfileQuestionRow(column_);
    }
    return nullptr;
}

QWidget* ConversationHistory::makeTurnRow(qsizetype turnIndex)
{
    ++rowsMade_;
    // Reading the turn here is what the lazy column puts off: it happens only for a turn whose row
    // is being built.
    const ConversationTurn& turn = props_.turns[turnIndex];
    // A marker's text never changes, so it is built with it.
    if (turn.isDialectChangeMarker())
        return new VariantHistoryMarker(turn.variantChange.value_or(QString()), markerId(turn.id), column_);
    return new TurnRow(column_);
}

void ConversationHistory::applyRow(QWidget* row, const Plan& item)
{
    const ConversationHistoryProps& p = props_;
    const bool isBlocked = blocked_;
    // The text and key are captured by value in the callbacks, as these outlive this call and the
    // props may be replaced meanwhile. A missing translation is passed as nullopt, which keeps it
    // distinct from one that is present but empty.
    auto staticText = [&](const QString& bubbleKey, const QString& text, const QString& key) {
        return StaticTutorTextProps{.bubbleKey = bubbleKey,
                                    .text = text,
                                    .translationKey = key,
                                    .translation = p.staticTranslations.contains(key)
                                        ? std::optional(p.staticTranslations.value(key))
                                        : std::nullopt,
                                    .pending = p.pendingStaticTranslations.contains(key),
                                    .failed = p.failedStaticTranslations.contains(key),
                                    .blocked = isBlocked,
                                    .onReplay =
                                        [this, text] {
                                            if (actions_.onReplayText)
                                                actions_.onReplayText(text);
                                        },
                                    .onTranslate =
                                        [this, key, text] {
                                            if (actions_.onTranslateStaticText)
                                                actions_.onTranslateStaticText(key, text);
                                        }};
    };

    switch (item.kind) {
    case RowKind::greeting:
        static_cast<StaticTutorTextRow*>(row)->apply(
            staticText(QStringLiteral("chat-bubble-greeting"), p.greeting, StaticTranslationKey::greeting));
        return;
    case RowKind::trainingOpening:
        static_cast<StaticTutorTextRow*>(row)->apply(staticText(QStringLiteral("training-opening-tutor"),
                                                                p.openingMessage.value_or(QString()),
                                                                StaticTranslationKey::trainingOpening));
        return;
    case RowKind::namesNotice: {
        const QString& key = StaticTranslationKey::notice;
        // makeRow put the notice inside a width box, so the row itself is the box and the notice
        // is its child.
        auto* notice = static_cast<NamesNotice*>(static_cast<ui::ConstrainedBox*>(row)->child());
        notice->apply({.translation = p.staticTranslations.contains(key)
                           ? std::optional(p.staticTranslations.value(key))
                           : std::nullopt,
                       .translationPending = p.pendingStaticTranslations.contains(key),
                       .translationFailed = p.failedStaticTranslations.contains(key),
                       .onTranslate =
                           [this, key] {
                               if (actions_.onTranslateStaticText)
                                   actions_.onTranslateStaticText(key, sharedText(SharedText::namesNoticeBody));
                           },
                       .onReplay =
                           [this] {
                               if (actions_.onReplayTexts)
                                   actions_.onReplayTexts({sharedText(SharedText::namesNoticeSpokenTitle),
                                                           sharedText(SharedText::namesNoticeBody)});
                           },
                       .blocked = isBlocked});
        return;
    }
    case RowKind::pending:
    case RowKind::failedMessage:
        static_cast<LearnerBubble*>(row)->apply(
            {.bubbleKey = QStringLiteral("chat-bubble-user"), .paragraphs = tutorReplyParagraphs(p.sessionState.text)});
        return;
    case RowKind::typing:
        return;
    case RowKind::failed: {
        const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
        QList<ResultAction> actions;
        // While the daily limit blocks the learner, the retry action stays in the card but carries
        // an empty press. Editing the message keeps its press either way, and it is the sole
        // action when the reply cannot be retried.
        if (p.sessionState.canRetry)
            actions.append({.label = texts->commonRetry(),
                            .press = isBlocked ? std::function<void()>() : std::function<void()>([this] {
                                if (actions_.onRetry)
                                    actions_.onRetry();
                            }),
                            .key = QStringLiteral("chat-reply-retry"),
                            .semanticsIdentifier = QStringLiteral("chat-reply-retry")});
        actions.append({.label = texts->conversationEditMessageAction(),
                        .press =
                            [this] {
                                if (actions_.onEditMessage)
                                    actions_.onEditMessage();
                            },
                        .secondary = true,
                        .key = QStringLiteral("chat-reply-edit-message"),
                        .semanticsIdentifier = QStringLiteral("chat-reply-edit-message"),
                        .padding = QMargins(21, 0, 21, 0)});
        static_cast<FailedRow*>(row)->apply({.message = tutorReplyErrorCopy(*texts, p.sessionState.failureClass),
                                             .actions = actions,
                                             .cardKey = QStringLiteral("chat-reply-error"),
                                             .textKey = QStringLiteral("chat-reply-error-text"),
                                             .textId = QStringLiteral("chat-reply-error-text")});
        return;
    }
    case RowKind::profileQuestion: {
        const QString field = profileField(p.profileEdit);
        const QString question = profileEditQuestion(p.profileEdit);
        StaticTutorTextProps props = staticText(QStringLiteral("profile-question-") + field, question,
                                                StaticTranslationKey::profileQuestion(p.profileEdit));
        // Replaces the replay callback staticText filled in: a profile question is replayed
        // through its own action.
        props.onReplay = [this, question] {
            if (actions_.onReplayProfileQuestion)
                actions_.onReplayProfileQuestion(question);
        };
        static_cast<ProfileQuestionRow*>(row)->apply(props);
        return;
    }
    case RowKind::levelBlock:
        static_cast<ProfileLevelBlock*>(row)->apply({.selectedLevel = p.selectedLevel,
                                                     .onSelectLevel =
                                                         [this](EnglishLevel level) {
                                                             if (actions_.onSelectLevel)
                                                                 actions_.onSelectLevel(level);
                                                         },
                                                     .onSaveLevel =
                                                         [this] {
                                                             if (actions_.onSaveLevel)
                                                                 actions_.onSaveLevel();
                                                         },
                                                     .onCancel =
                                                         [this] {
                                                             if (actions_.onCancelProfileEdit)
                                                                 actions_.onCancelProfileEdit();
                                                         }});
        return;
    }
}

bool ConversationHistory::applyTurnRow(QWidget* row, qsizetype turnIndex)
{
    const ConversationHistoryProps& p = props_;
    const bool isBlocked = blocked_;
    const ConversationTurn& turn = p.turns[turnIndex];
    // A marker has nothing to update, so this only answers whether the row is the marker of this
    // very turn. A TurnRow standing in a marker's place fails the cast and is refused.
    if (turn.isDialectChangeMarker())
        return qobject_cast<VariantHistoryMarker*>(row) && row->objectName() == markerId(turn.id);
    auto* turnRow = qobject_cast<TurnRow*>(row);
    // A row without a stamp was just made and accepts any turn. One stamped with another turn's id
    // is refused and left untouched, and applyBuiltRows gives its place up for rebuilding.
    if (!turnRow || (turnRow->stamp() && turnRow->stamp()->turn.id != turn.id))
        return false;
    const QString& id = turn.id;
    // The stamp gathers the values that decide what the row shows. A value that starts to affect
    // the row must be added here too, or the comparison below would leave the row stale when only
    // that value changes. The flags for all translations count for each turn, whatever the sets of
    // ids hold.
    const TurnRowStamp stamp{.turn = turn,
                             .translationFailed = p.allTranslationsFailed || p.failedTranslations.contains(id),
                             .translationPending = p.allTranslationsPending || p.pendingTranslations.contains(id),
                             .blocked = isBlocked,
                             .mainConversation = p.mainConversation,
                             .languageTag = languageTag_};
    // Nothing visible changed, so the row's widgets are left alone; this keeps a refresh cheap for
    // built rows.
    if (turnRow->stamp() == stamp)
        return true;
    TutorTurnProps tutor{.reply = turn.tutorReply,
                         .turnId = id,
                         .onReplay =
                             [this, reply = turn.tutorReply] {
                                 if (actions_.onReplayReply)
                                     actions_.onReplayReply(reply);
                             },
                         .onReplayCorrection =
                             [this](const QString& form, CorrectionKind kind) {
                                 if (actions_.onReplayCorrection)
                                     actions_.onReplayCorrection(form, kind);
                             },
                         .onReplayText =
                             [this](const QString& text) {
                                 if (actions_.onReplayText)
                                     actions_.onReplayText(text);
                             },
                         .onTranslate =
                             [this, turn] {
                                 if (actions_.onTranslateReply)
                                     actions_.onTranslateReply(turn);
                             },
                         .translationFailed = stamp.translationFailed,
                         .translationPending = stamp.translationPending,
                         .blocked = isBlocked,
                         .flagPictures = &flagPictures_};
    // Outside the main conversation the callback stays empty, so a turn there has no training to
    // start.
    if (p.mainConversation)
        tutor.onStartTraining = [this, id] {
            if (actions_.onStartTraining)
                actions_.onStartTraining(id);
        };
    turnRow->apply(turn.userMessage, tutor, stamp);
    return true;
}

ui::LazyColumn::Item ConversationHistory::buildRow(qsizetype index)
{
    // Places the index among head, turns and tail. With 2 head rows and 10 turns, index 1 gives -1
    // and is head_[1], index 5 is turn 3, and index 13 gives 11, past the turns, so it is
    // tail_[1].
    const qsizetype turnIndex = index - head_.size();
    if (turnIndex >= 0 && turnIndex < shownTurns_) {
        QWidget* row = makeTurnRow(turnIndex);
        // The result can be ignored: the row was made for this turn a line earlier, so it is not
        // refused.
        applyTurnRow(row, turnIndex);
        // Now that the turn has been read, a marker's gap drops to 0 in place of the 16 assumed
        // while it was unbuilt.
        return {.widget = row,
                .gapAbove = props_.turns[turnIndex].isDialectChangeMarker() ? 0 : turnGap,
                .estimatedHeight = estimatedTurnHeight};
    }
    const Plan& plan = turnIndex < 0 ? head_[index] : tail_[turnIndex - shownTurns_];
    QWidget* row = makeRow(plan);
    applyRow(row, plan);
    return {.widget = row, .gapAbove = plan.gapAbove, .estimatedHeight = estimatedRowHeight};
}

QList<ui::LazyColumn::Item> ConversationHistory::itemsFor(const QList<Plan>& plan, const QList<Plan>& old,
                                                          qsizetype oldFirst) const
{
    QList<ui::LazyColumn::Item> items;
    for (const Plan& row : plan) {
        // Stays null when the key is new or its old row was never built; the column then builds
        // the row when it needs it. oldFirst is the old plan's place in the column, so this must
        // run before the column's items are replaced.
        QWidget* widget = nullptr;
        for (qsizetype i = 0; i < old.size(); ++i) {
            if (old[i].key == row.key)
                widget = column_->items()[oldFirst + i].widget;
        }
        items.append({.widget = widget, .gapAbove = row.gapAbove, .estimatedHeight = estimatedRowHeight});
    }
    return items;
}

void ConversationHistory::applyBuiltRows()
{
    // Refused rows are collected and replaced after the walk, so the items do not change under it.
    // Each replacement swaps one item for one, which keeps the other collected indices valid.
    QList<qsizetype> shownElsewhere;
    // Filling a row never builds another, but the list is read from a copy all the same.
    const std::vector<qsizetype> built = column_->builtIndices();
    for (const qsizetype index : built) {
        QWidget* row = column_->items()[index].widget;
        const qsizetype turnIndex = index - head_.size();
        if (turnIndex < 0)
            applyRow(row, head_[index]);
        else if (turnIndex >= shownTurns_)
            applyRow(row, tail_[turnIndex - shownTurns_]);
        else if (!applyTurnRow(row, turnIndex))
            shownElsewhere.append(index);
    }
    // Its place now holds another turn: the row is made again when it comes near the view.
    for (const qsizetype index : std::as_const(shownElsewhere))
        column_->replaceItems(index, 1, {{.gapAbove = turnGap, .estimatedHeight = estimatedTurnHeight}});
}

void ConversationHistory::refresh()
{
    languageTag_ = learnerLanguageTag(this);
    blocked_ = ui::UiEnvironment::dailyUsageBlockedOf(this);
    // The new plans go into the members before the column changes, because buildRow maps indices
    // through them. The old ones are kept aside, as the column's items still follow the old order
    // until replaceItems.
    QList<Plan> oldHead = std::exchange(head_, headPlan());
    QList<Plan> oldTail = std::exchange(tail_, tailPlan());
    qsizetype oldTurns = std::exchange(shownTurns_, shownTurnCount());
    if (std::exchange(forceNext_, false)) {
        // Texts or the daily limit changed: every row is built again with them.
        oldHead.clear();
        // With the old plans emptied no key finds its widget and no turn counts as kept, so the
        // whole column is replaced from index 0.
        oldTail.clear();
        oldTurns = 0;
    }
    const auto sameKeys = [](const QList<Plan>& a, const QList<Plan>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Plan& x, const Plan& y) { return x.key == y.key; });
    };
    // Only the end of the list changes, unless the rows above the turns did.
    const bool sameHead = sameKeys(oldHead, head_);
    // Turns are kept by count alone, without comparing ids, so unbuilt turns are not read;
    // applyBuiltRows later finds the built rows whose turn has changed. A different head shifts or
    // hides the turns, so then none is kept.
    const qsizetype keptTurns = sameHead ? std::min(oldTurns, shownTurns_) : 0;
    // Say 2 head rows, 10 turns, and pending and typing rows become 11 turns with no tail. The
    // kept turns are 10, first is 12, and the 2 old tail items give way to 1 unbuilt turn; the 12
    // items before them are not touched.
    const qsizetype first = sameHead ? head_.size() + keptTurns : 0;
    QList<ui::LazyColumn::Item> items = sameHead ? QList<ui::LazyColumn::Item>() : itemsFor(head_, oldHead, 0);
    for (qsizetype turn = keptTurns; turn < shownTurns_; ++turn)
        items.append({.gapAbove = turnGap, .estimatedHeight = estimatedTurnHeight});
    // The old tail began after the old head and old turns. When sending becomes waiting, the
    // pending row is found there by its key and keeps its widget, and only the typing row is new.
    items.append(itemsFor(tail_, oldTail, oldHead.size() + oldTurns));
    column_->replaceItems(first, column_->items().size() - first, items);
    // Runs after the replacement, when the column's indices agree with the new plans, and brings
    // the kept widgets up to date with the props.
    applyBuiltRows();

    const bool conversation = props_.profileEdit == ProfileEdit::none;
    // The element mark belongs to the conversation only. Checking the existing tags keeps repeated
    // refreshes from marking it again, and a profile edit removes them together with the object
    // name until the conversation returns.
    const QList<ui::ElementTag*> tags = ui::elementTagsOf(this);
    if (conversation && tags.isEmpty())
        ui::markElement(this,
                        {.id = QStringLiteral("conversation-messages"), .role = QStringLiteral("conversation_view")});
    else if (!conversation && !tags.isEmpty()) {
        qDeleteAll(tags);
        setObjectName({});
    }
}

} // namespace kelmora
