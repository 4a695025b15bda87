#pragma once

#include <QAbstractButton>

#include <functional>

namespace kelmora {

// A tappable area of the voice page that paints nothing itself: its children draw it. A press
// runs the action guarded; without an action the area is inert. The hover flag is for painting.
class VoicePressArea : public QAbstractButton {
    Q_OBJECT

public:
    explicit VoicePressArea(QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    bool hovered() const noexcept { return hovered_; }

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> action_;
    bool hovered_ = false;
};

} // namespace kelmora
