#pragma once

#include <QAbstractButton>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}

// "← Back" of the entry and wizard headers: one line on a pill-shaped tap area that tints on
// hover. Accessibility reads one button, "← Back".
class BackButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit BackButton(std::function<void()> pressed, QWidget* parent = nullptr);

    void setPressed(std::function<void()> pressed);
    bool hoverLook() const noexcept { return hovered_; }
    ui::TextView* arrow() const noexcept { return arrow_; }
    ui::TextView* label() const noexcept { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshTexts();
    void placeContent();

    std::function<void()> pressed_;
    bool hovered_ = false;
    QWidget* row_;
    ui::TextView* arrow_;
    ui::TextView* label_;
};

} // namespace kelmora
