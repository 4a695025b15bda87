#pragma once

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}
class SoundCircle;

// Three static ink bars (6, 12 and 8 high, 2 apart) in a 12-unit box: a preview is playing.
class VoicePreviewIndicator : public QWidget {
    Q_OBJECT

public:
    explicit VoicePreviewIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The content of a voice row's listen control: the play circle and "Listen", or the three
// bars and "Playing".
class VoicePreviewStateLabel : public QWidget {
    Q_OBJECT

public:
    explicit VoicePreviewStateLabel(bool playing, QWidget* parent = nullptr);
    void setPlaying(bool playing);
    bool playing() const noexcept { return playing_; }

    SoundCircle* circle() const noexcept { return circle_; }
    VoicePreviewIndicator* indicator() const noexcept { return indicator_; }
    ui::TextView* label() const noexcept { return label_; }

private:
    bool playing_ = false;
    SoundCircle* circle_;
    VoicePreviewIndicator* indicator_;
    ui::TextView* label_;
};

} // namespace kelmora
