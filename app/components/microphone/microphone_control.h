#pragma once

#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/microphone/microphone_look.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class GlyphIcon;
class ProcessingIndicator;
class RecordingIndicator;

struct MicrophoneProps {
    MicrophoneState state = MicrophoneState::ready;
    MicrophonePlacement placement = MicrophonePlacement::composer;
    QString label{};
    std::function<void()> press{};
    std::optional<QString> semanticsIdentifier{};
    // The node the control stands as, when its owner says it otherwise than as the label's button.
    std::optional<ui::SemanticsSpec> semantics{};
    std::optional<QString> key{};
    bool forcedHover = false;
    double glyphSize = 20;
};

// The pill with which the learner starts and stops recording: 60 high, a 52-unit leading disc
// (or, while recording, the recording indicator laid over its place), 12 units, the label.
class MicrophoneControl : public QAbstractButton, public FocusRingShape {
    Q_OBJECT

public:
    explicit MicrophoneControl(const MicrophoneProps& props, QWidget* parent = nullptr);

    void apply(const MicrophoneProps& props);
    // Compact (the disc alone, without the shown label; accessibility still reads it) where
    // `room`, the width the control shares with the field beside it, would leave the field less
    // than `leastFieldWidth` beside the label.
    void fitBesideField(int room);
    bool compact() const noexcept { return compact_; }
    const MicrophoneLook& look() const noexcept { return look_; }
    ui::TextView* label() const noexcept { return label_; }
    // The "r11-microphone-ring" box, shown while recording.
    QWidget* ring() const noexcept { return ring_; }
    RecordingIndicator* recordingIndicator() const noexcept { return recording_; }
    ProcessingIndicator* processingIndicator() const noexcept { return processing_; }

    QSize sizeHint() const override;
    double focusRingRadius() const override { return Radius::pill; }
    QSize minimumSizeHint() const override;

    static constexpr int controlHeight = 60;
    static constexpr int discSide = 52;
    static constexpr int leadingGap = 12;
    static constexpr int leastFieldWidth = 200;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLook();
    void setCompact(bool compact);
    // The width with the label.
    int fullWidth() const;
    void placeContent();

    MicrophoneProps props_;
    MicrophoneLook look_;
    bool hovered_ = false;
    bool compact_ = false;
    QWidget* surfaceHolder_;
    ui::DecoratedBox* surface_ = nullptr;
    std::optional<MicrophoneSurface> surfaceKind_{};
    ui::DecoratedBox* disc_;
    GlyphIcon* glyph_;
    ProcessingIndicator* processing_;
    ui::TextView* label_;
    QWidget* ring_;
    RecordingIndicator* recording_;
};

} // namespace kelmora
