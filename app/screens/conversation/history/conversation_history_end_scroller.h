#pragma once

#include "app/screens/conversation/history/history_scroll_position.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class FrameScheduler;
}

// What the end scroller asks of its screen.
struct ConversationHistoryEndScrollerSetup {
    ui::FrameScheduler& frames;
    // True while a dictation listens or is recognised: nothing moves then.
    std::function<bool()> isPaused{};
    std::function<bool()> isMounted{};
};

// Keeps the end of the conversation history in view after the screen changed the history: a
// reveal scrolls to the end in up to six passes, one after each frame (the extent is known only
// after layout), and a change of the content's size re-pins the end while the learner stood at
// it. No timers: every pass follows a rendered frame. UI thread only.
class ConversationHistoryEndScroller : public QObject {
    Q_OBJECT

public:
    static constexpr int revealPasses = 6;
    static constexpr std::chrono::milliseconds animationDuration{180};

    explicit ConversationHistoryEndScroller(ConversationHistoryEndScrollerSetup setup, QObject* parent = nullptr);

    // The history's position; none while the history is not shown.
    void attach(HistoryScrollPosition* position);
    HistoryScrollPosition* position() const { return position_; }

    // Scrolls to the end after the coming layouts; a second reveal restarts the count of passes.
    void revealAfterLayout(bool immediately = false);
    // The laid-out size of the history content changed.
    void onHistoryMetricsChanged();
    // Pending passes then do nothing.
    void dispose();

private:
    bool mayMove() const;
    HistoryScrollPosition* attachedPosition() const;
    void schedulePass();
    QCoro::Task<void> runPass();
    void runMetricsPass();

    ui::FrameScheduler* frames_;
    std::function<bool()> isPaused_;
    std::function<bool()> isMounted_;
    QPointer<HistoryScrollPosition> position_;
    int remainingPasses_ = 0;
    std::optional<double> lastRevealedExtent_{};
    bool immediately_ = false;
    bool disposed_ = false;
    bool followEnd_ = false;
    bool metricsPassScheduled_ = false;
};

} // namespace kelmora
