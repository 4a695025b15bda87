#pragma once

#include "app/components/surfaces/composer_dock_card.h"
#include "app/screens/conversation/composer/conversation_composer.h"
#include "app/screens/conversation/composer/dock_status_rows.h"
#include "app/screens/conversation/composer/sending_status_composer.h"
#include "app/screens/conversation/daily_usage/limit_notice.h"
#include "app/screens/conversation/focus_row/conversation_focus_row.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/screens/conversation/history/names_notice.h"
#include "app/screens/conversation/surface/conversation_surface_props.h"

#include <QPointer>
#include <QWidget>

namespace kelmora {

class ConversationHeader;

// The conversation screen below the window chrome: the header, then the history and the dock
// sharing the rest. The dock holds, as the turn requires, the sending status, the status rows
// alone, the composer with the limit notice and the focus row above it, or the profile edit.
// It keeps no state: props in, actions out.
class ConversationSurface : public QWidget {
    Q_OBJECT

public:
    explicit ConversationSurface(const ConversationSurfaceProps& props, ConversationSurfaceActions actions,
                                 QWidget* parent = nullptr);

    void apply(const ConversationSurfaceProps& props);
    void setActions(ConversationSurfaceActions actions);
    const ConversationSurfaceProps& props() const noexcept { return props_; }

    ConversationHeader* header() const noexcept { return header_; }
    ConversationHistory* history() const noexcept { return history_; }
    // The area the history and the dock share.
    QWidget* area() const noexcept { return area_; }
    // Each is absent while it does not stand.
    QWidget* audioIdleMarker() const { return audioIdle_; }
    TrainingContextCard* trainingCard() const { return trainingCard_; }
    SendingStatusComposer* sendingStatus() const { return sending_; }
    ComposerDockCard* dockLine() const { return dockLine_; }
    ComposerDockCard* dock() const { return dock_; }
    LimitNotice* dockLimitNotice() const { return limitNotice_; }
    ConversationFocusRow* dockFocusRow() const { return focusRow_; }
    ConversationComposer* composer() const { return composer_; }
    QWidget* profileEditModal() const { return profileEdit_; }
    // The dock card's height cap for the area's current height.
    int dockCap() const;

    static constexpr double dockSideInset = 48;
    static constexpr int dockRowGap = 12;

    // Below this height (a scaled laptop screen), and in a phone's width, the window is short: the
    // header takes one band, the dock card and its rows close up, the mode pill takes one line and
    // the history ends closer to the dock, so that the newest reply with its correction shows
    // whole.
    static constexpr int shortWindowBelow = 640;
    static constexpr int shortDockRowGap = 6;
    bool shortWindow() const noexcept { return shortWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Page Up and Page Down outside the history (in the composer, on the header) scroll the history.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool trainingBand() const;
    HistoryTurnStatus status() const;
    void refresh();
    void refreshAudioIdle();
    void refreshTrainingCard();
    void refreshSending();
    void refreshDockLine();
    void refreshDock();
    void refreshMessageDock();
    void refreshProfileEdit(ProfileEdit edit);
    void applyCap();
    void applyWindowForm();
    void paintBand();

    bool shortWindow_ = false;
    int dockRowGapShown_ = 0;
    ConversationSurfaceProps props_;
    ConversationSurfaceActions actions_;
    ConversationHeader* header_;
    QWidget* area_;
    ConversationHistory* history_;
    QPointer<QWidget> audioIdle_;
    QPointer<TrainingContextCard> trainingCard_;
    QPointer<SendingStatusComposer> sending_;
    QPointer<ComposerDockCard> dockLine_;
    QPointer<DockStatusRows> dockLineRows_;
    QPointer<ComposerDockCard> dock_;
    QPointer<LimitNotice> limitNotice_;
    QPointer<ConversationFocusRow> focusRow_;
    QPointer<ConversationComposer> composer_;
    QPointer<QWidget> profileEdit_;
    ProfileEdit profileEditKind_ = ProfileEdit::none;
};

} // namespace kelmora
