#pragma once

#include <QScrollArea>

namespace kelmora {

// A screen body centred in the space it gets: the child padded on each side (the padded box is
// keyed "centered-screen-content"); short content stays centred, tall content scrolls.
class CenteredScreenSkeleton : public QScrollArea {
    Q_OBJECT

public:
    CenteredScreenSkeleton(QWidget* child, QMargins padding, QWidget* parent = nullptr);

    QWidget* paddedBox() const noexcept { return padded_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The padded box's layout changes move it back to the centre.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeContent();

    QWidget* canvas_;
    QWidget* padded_;
};

} // namespace kelmora
