#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class QScrollArea;

namespace kelmora {

// Keeps the end of the history in view when its viewport changes height (the dock below
// grows or shrinks): when the list stood at (or within half a pixel of) its previous end, it
// jumps to the new end after the frame. Offsets are whole pixels here.
class HistoryEndKeeper : public QObject {
    Q_OBJECT

public:
    explicit HistoryEndKeeper(QScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void metricsChanged();

    QPointer<QScrollArea> area_;
    std::optional<int> viewportHeight_{};
    std::optional<int> maximum_{};
};

} // namespace kelmora
