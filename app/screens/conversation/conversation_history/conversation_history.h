#pragma once

#include "app/components/foundation/keyed_children.h"
#include "app/screens/conversation/conversation_history/conversation_history_props.h"
#include "app/screens/conversation/conversation_history/dialect_flag_pictures.h"

#include <QWidget>

class QScrollArea;
class QScrollBar;

namespace kelmora {

namespace ui {
class LazyColumn;
class OverlayScrollBar;
} // namespace ui
class HistoryEndKeeper;
class HistoryScrollPosition;

// The scrolling history of the conversation screen: greeting and names notice (main
// conversation), training opening, every turn (learner bubble and tutor turn, or a dialect
// marker), the message in flight, the typing row and the failed row; during a profile edit only
// the question (and the level choice). It applies the screen's props at every rebuild: rows are
// kept by key (a turn by its id), so a new turn builds only its own widgets and a replaced turn
// updates its widgets in place, open cards staying open. Rows far from the view are built when
// the list scrolls near them.
class ConversationHistory : public QWidget {
    Q_OBJECT

public:
    explicit ConversationHistory(QWidget* parent = nullptr);

    // The controller's actions; rows call them at the time of the press.
    void setActions(ConversationHistoryActions actions);
    void apply(const ConversationHistoryProps& props);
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
        marker,
        turn,
        pending,
        typing,
        failedMessage,
        failed,
        profileQuestion,
        levelBlock
    };
    struct Plan {
        RowKind kind = RowKind::turn;
        QString key{};
        int gapAbove = 0;
        qsizetype turnIndex = -1;
    };
    static int estimatedHeight(RowKind kind);
    QList<Plan> plan() const;
    QWidget* makeRow(const QString& key);
    // Makes (or finds) the widget of the planned row at the index and fills it.
    QWidget* buildRow(qsizetype index);
    void applyRow(QWidget* row, const Plan& item);
    void refresh();
    void listenToScopes();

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
    ui::KeyedChildren<QString, QWidget> rows_;
    QList<Plan> plan_{};
    // The keys of the rows built so far, in plan order.
    QList<QString> builtKeys_{};
    qsizetype rowsMade_ = 0;
    bool listening_ = false;
    bool forceNext_ = false;
};

} // namespace kelmora
