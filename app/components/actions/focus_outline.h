#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace kelmora {

// The keyboard focus ring of a control: a 2-unit ink border with the given radius, 4 units
// outside the control on every side. It lies beside the control (so the control's rect stays its
// box), in the nearest ancestor with room for it, up to the view of an enclosing scroll area;
// it follows the control, ignores the pointer and says nothing to accessibility.
class FocusOutline : public QWidget {
    Q_OBJECT

public:
    explicit FocusOutline(QWidget* target);

    void setRadius(double radius);
    // Shown only while the target is visible too.
    void setShown(bool shown);
    bool isShown() const noexcept { return shown_; }
    QWidget* target() const { return target_; }

    static constexpr int gap = 4;
    static constexpr int width = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    QWidget* hostFor(const QRect& ringInParent) const;
    void watchPathTo(QWidget* host);

    QPointer<QWidget> target_;
    // The target's ancestors below the host: a move of any of them moves the ring.
    QList<QPointer<QWidget>> watched_;
    double radius_ = 0;
    bool shown_ = false;
};

} // namespace kelmora
