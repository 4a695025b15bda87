#pragma once

#include <QAbstractButton>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}

// The composer's send button: a plain gold pill (no border, ring, shadow or highlight) with the
// label in ink while it has a press action; disabled fill and soft ink without one.
// At least 94 x 52, exactly 52 high, 26 left and right.
class SendButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SendButton(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // An empty action disables the button.
    void setPressAction(std::function<void()> press);
    ui::TextView* label() const noexcept { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyInk();

    ui::TextView* label_;
    std::function<void()> press_;
};

} // namespace kelmora
