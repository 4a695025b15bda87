#pragma once

#include <QPointer>
#include <QWidget>

class QScrollBar;

namespace kelmora {

// The history's own scroll bar over the right edge of the list: only the thumb (7 thick,
// rounded 3.5, outline grey, 2 from the edges along and across), always shown while the list
// scrolls, no track. It draws and drags the position of the given scroll bar.
class HistoryScrollbar : public QWidget {
    Q_OBJECT

public:
    HistoryScrollbar(QScrollBar* position, QWidget* parent = nullptr);
    // The thumb's rect in this widget; empty while nothing scrolls.
    QRect thumbRect() const;

    static constexpr int thickness = 7;
    static constexpr int margin = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QScrollBar> position_;
    std::optional<int> dragOffset_{};
};

} // namespace kelmora
