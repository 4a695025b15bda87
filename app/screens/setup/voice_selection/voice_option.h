#pragma once

#include "app/core/model/system_voice.h"

#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
class ElementTag;
} // namespace ui
class VoicePressArea;
class VoicePreviewStateLabel;
class VoiceQualityBadge;

struct VoiceOptionProps {
    SystemVoice voice{};
    bool selected = false;
    bool previewing = false;
    QString optionId{};
    std::function<void()> onSelect{};
    std::function<void()> onPreview{};
    // The listen control's accessible names, "Listen" and "Starting…" (the list reads them once
    // for all its rows).
    QString listenLabel{};
    QString startingLabel{};
};

// One selectable voice: the radio circle, the name with its quality badge and the listen control.
// The whole row selects ("select-voice-<id>"); the listen control selects and plays the sample
// ("preview-voice-<id>"). Applying unchanged looks repaints nothing.
class VoiceOption : public QWidget {
    Q_OBJECT

public:
    explicit VoiceOption(QWidget* parent = nullptr);
    void apply(const VoiceOptionProps& props);
    const VoiceOptionProps& props() const noexcept { return props_; }

    VoicePressArea* row() const noexcept { return row_; }
    VoicePressArea* listen() const noexcept { return listen_; }
    ui::TextView* name() const noexcept { return name_; }
    QSize sizeHint() const override { return {0, rowHeight}; }

    static constexpr int rowHeight = 56;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    VoiceOptionProps props_;
    bool applied_ = false;
    ui::ElementTag* element_ = nullptr;
    VoicePressArea* row_;
    ui::TextView* name_;
    VoiceQualityBadge* badge_ = nullptr;
    VoicePressArea* listen_;
    VoicePreviewStateLabel* listenLabel_;
};

} // namespace kelmora
