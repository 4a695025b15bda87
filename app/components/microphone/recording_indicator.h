#pragma once

#include <QWidget>

namespace kelmora {

namespace ui {
class DecoratedBox;
}
class LoopingMotion;

// The recording mark (52 x 52): two red halos growing out of a dark disc with a gold stop
// square. The halos are shadows, painted unclipped by the nearest painting ancestor; they
// ignore the pointer.
class RecordingIndicator : public QWidget {
    Q_OBJECT

public:
    explicit RecordingIndicator(QWidget* parent = nullptr);

    LoopingMotion* motion() const noexcept { return motion_; }
    ui::DecoratedBox* outerHalo() const noexcept { return outer_; }
    ui::DecoratedBox* innerHalo() const noexcept { return inner_; }

    static constexpr int side = 52;

private:
    void show(double value);

    ui::DecoratedBox* outer_;
    ui::DecoratedBox* inner_;
    ui::DecoratedBox* disc_;
    LoopingMotion* motion_;
};

} // namespace kelmora
