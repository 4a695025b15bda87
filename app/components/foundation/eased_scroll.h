#pragma once

#include "base/shared_completion.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class QScrollBar;
class QVariantAnimation;

namespace kelmora::ui {

// Eases a scroll bar's value out (cubic) to a target in whole pixels, one run at a time. A run
// ends at its target or early: a new run, stop(), its bar or this object going away. Whoever
// waits for a run is released however it ends. UI thread only.
class EasedScroll : public QObject {
    Q_OBJECT

public:
    explicit EasedScroll(QObject* parent = nullptr);
    ~EasedScroll() override;

    // Ends the current run and starts one to the offset, held inside the bar's range; the
    // result completes when this run ends.
    SharedCompletion<void> start(QScrollBar* bar, int offset, std::chrono::milliseconds duration);
    // Ends the current run where it stands.
    void stop();
    bool isRunning() const noexcept { return run_.has_value(); }
    // The running or last animation; none before the first run.
    QVariantAnimation* animation() const noexcept { return animation_; }

private:
    void endRun();

    QPointer<QScrollBar> bar_;
    QVariantAnimation* animation_ = nullptr;
    QMetaObject::Connection barGone_{};
    std::optional<SharedCompletion<void>> run_{};
};

} // namespace kelmora::ui
