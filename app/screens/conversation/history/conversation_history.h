#pragma once

#include "app/components/foundation/lazy_column.h"
#include "app/screens/conversation/history/conversation_history_props.h"
#include "app/screens/conversation/history/dialect_flag_pictures.h"

#include <QWidget>

class QScrollArea;
class QScrollBar;

namespace kelmora {

namespace ui {
class OverlayScrollBar;
} // namespace ui
class HistoryEndKeeper;
class HistoryScrollPosition;

// The scrolling history of the conversation screen: greeting and names notice (main
// conversation), training opening, every turn (learner bubble and tutor turn, or a dialect
// marker), the message in flight, the typing row and the failed row; during a profile edit only
// the question (and the level choice). It applies the screen's props at every rebuild: a turn's
// row stays while its place shows the same turn id, so a new turn builds only its own widgets and
// a replaced turn updates its widgets in place, open cards staying open. It opens at its end;
// rows far from the view are built when the list scrolls near them, and a rebuild touches only
// the rows built and the end of the list, at any length of the history: a turn far from the view
// is never read, so its chunk of the stored list stays packed.
class ConversationHistory : public QWidget {
    Q_OBJECT

public:
    explicit ConversationHistory(QWidget* parent = nullptr);

    // The controller's actions; rows call them at the time of the press.
    void setActions(ConversationHistoryActions actions);
    void apply(const ConversationHistoryProps& props);
    // In a short window the list ends 8 below its last row instead of 24, which the newest reply
    // with its correction needs to show whole; in a phone's width its sides are 16, as the dock's.
    void setShortWindow(bool shortWindow);
    const ConversationHistoryProps& props() const noexcept { return props_; }

    // The list (key "chat-messages"), its scroll bar and the position the end scroller reads
    // and moves over that bar.
    QScrollArea* list() const noexcept { return area_; }
    QScrollBar* scrollBar() const;
    HistoryScrollPosition* scrollPosition() const noexcept { return position_; }
    ui::OverlayScrollBar* scrollbar() const noexcept { return scrollbar_; }
    ui::LazyColumn* column() const noexcept { return column_; }
    // How many row widgets were made so far (a row kept by its key is made once).
    qsizetype rowsMade() const noexcept { return rowsMade_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class RowKind {
        greeting,
        namesNotice,
        trainingOpening,
        pending,
        typing,
        failedMessage,
        failed,
        profileQuestion,
        levelBlock
    };
    // A row before or after the turns.
    struct Plan {
        RowKind kind = RowKind::greeting;
        QString key{};
        int gapAbove = 0;
    };
    QList<Plan> headPlan() const;
    QList<Plan> tailPlan() const;
    qsizetype shownTurnCount() const;
    // The row at the column's index: made, filled and given its gap.
    ui::LazyColumn::Item buildRow(qsizetype index);
    QWidget* makeRow(const Plan& row);
    QWidget* makeTurnRow(qsizetype turnIndex);
    void applyRow(QWidget* row, const Plan& item);
    // False when the row shows another turn (or the turn another kind of row).
    bool applyTurnRow(QWidget* row, qsizetype turnIndex);
    // The column's items for the plan, each with the widget the old plan built for its key.
    QList<ui::LazyColumn::Item> itemsFor(const QList<Plan>& plan, const QList<Plan>& old, qsizetype oldFirst) const;
    void refresh();
    // Fills the rows built so far from the props; a turn row whose place shows another turn goes.
    void applyBuiltRows();
    void listenToScopes();
    void applyPadding();

    ConversationHistoryProps props_{};
    // Read once per refresh.
    QString languageTag_{};
    bool blocked_ = false;
    ConversationHistoryActions actions_{};
    QScrollArea* area_;
    ui::LazyColumn* column_;
    ui::OverlayScrollBar* scrollbar_;
    HistoryEndKeeper* keeper_;
    HistoryScrollPosition* position_;
    DialectFlagPictures flagPictures_{};
    // The column holds the head rows, a row per turn (shownTurns_ of them), then the tail rows.
    QList<Plan> head_{};
    qsizetype shownTurns_ = 0;
    QList<Plan> tail_{};
    qsizetype rowsMade_ = 0;
    bool listening_ = false;
    bool forceNext_ = false;
    bool shortWindow_ = false;
};

} // namespace kelmora
