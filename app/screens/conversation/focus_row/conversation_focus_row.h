#pragma once

#include "app/screens/conversation/focus_row/conversation_focus_row_data.h"

#include <QWidget>

#include <optional>

class QAbstractButton;

namespace kelmora {

namespace ui {
class TextView;
}
class AnchoredPopover;
class ConversationModePill;

// The row above the composer of a main conversation: the current mode as a pill that opens the
// mode menu, the current topic (a long one can be unfolded) and "Change topic". While the menu
// shows, Escape anywhere in the application closes it.
class ConversationFocusRow : public QWidget {
    Q_OBJECT

public:
    explicit ConversationFocusRow(const ConversationFocusRowData& data, QWidget* parent = nullptr);
    ~ConversationFocusRow() override;

    void apply(const ConversationFocusRowData& data);

    ConversationModePill* modePill() const noexcept { return pill_; }
    ui::TextView* topic() const noexcept { return topic_; }
    // The tap target around a topic longer than 260 units, hidden otherwise.
    QAbstractButton* topicExpander() const noexcept { return expander_; }
    QAbstractButton* changeTopicLink() const noexcept { return changeTopic_; }
    AnchoredPopover* menuPopover() const noexcept { return popover_; }
    bool topicExpanded() const noexcept { return topicExpanded_; }
    bool escapeHandlerInstalled() const noexcept { return escapeInstalled_; }

    // A topic longer than this can be unfolded.
    static constexpr qsizetype expandableTopicLength = 260;
    static constexpr int collapsedTopicLines = 4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void syncEscapeHandler();
    void toggleTopic();

    ConversationFocusRowData data_;
    ConversationModePill* pill_;
    QAbstractButton* expander_;
    ui::TextView* topic_;
    QAbstractButton* changeTopic_;
    ui::TextView* changeTopicLabel_;
    AnchoredPopover* popover_;
    bool topicExpanded_ = false;
    bool escapeInstalled_ = false;
};

} // namespace kelmora
