#pragma once

#include <QPointer>
#include <QWidget>

namespace kelmora {

// The keyboard focus ring of a control: a 2-unit ink border with the given radius, 4 units
// outside the control on every side. It lies beside the control in the control's parent (so the
// control's rect stays its box), follows it, ignores the pointer and says nothing to accessibility.
class R11FocusOutline : public QWidget {
    Q_OBJECT

public:
    explicit R11FocusOutline(QWidget* target);

    void setRadius(double radius);
    // Shown only while the target is visible too.
    void setShown(bool shown);
    bool isShown() const noexcept { return shown_; }

    static constexpr int gap = 4;
    static constexpr int width = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> target_;
    double radius_ = 0;
    bool shown_ = false;
};

} // namespace kelmora
