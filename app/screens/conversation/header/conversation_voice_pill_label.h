#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}
class VoiceQualityBadge;

// Five rounded ink bars (7, 11, 13, 11, 7 high) in an 18 × 13 box.
class ConversationVoiceWaveformGlyph : public QWidget {
    Q_OBJECT

public:
    explicit ConversationVoiceWaveformGlyph(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 13}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The voice pill's content: the waveform, the voice's name on one line and, with a quality, its
// badge.
class ConversationVoicePillLabel : public QWidget {
    Q_OBJECT

public:
    explicit ConversationVoicePillLabel(QWidget* parent = nullptr);

    void apply(const QString& name, std::optional<VoiceQuality> quality);
    ui::TextView* name() const noexcept { return name_; }
    // Absent without a quality.
    VoiceQualityBadge* badge() const noexcept { return badge_; }

    static constexpr int gap = 6;

private:
    ui::TextView* name_;
    VoiceQualityBadge* badge_ = nullptr;
};

} // namespace kelmora
