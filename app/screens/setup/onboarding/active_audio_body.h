#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/components/check_panels/check_glyph.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}
class AudioLevelMeter;
class CheckGlyphView;
class MicrophoneControl;

struct ActiveAudioBodyProps {
    QString kicker{};
    MicrophoneReading reading = MicrophoneReading::silent();
    // Shown as the timer; the meter is then 36 high instead of 40.
    std::optional<std::chrono::milliseconds> elapsed{};
    std::optional<QString> title{};
    std::optional<QString> status{};
    std::optional<CheckGlyph> statusGlyph{};
    // Present whenever a phrase is.
    std::optional<QString> instruction{};
    std::optional<QString> phrase{};
    std::function<void()> stop{};
    // The stop control reads "Stopping…" and cannot be pressed.
    bool busy = false;
    QString stopLabel{};
    QString meterKey{};
    QString meterBarIdPrefix{};
    QString stopKey{};
    QString kickerKey{};
    QString instructionKey{};
    QString titleKey{};
    std::optional<QString> statusKey{};
    std::optional<QString> hintKey{};
    std::optional<QString> hint{};
    QString pageKey{};
};

// A check that is recording: kicker, the phrase to read, the level meter, the timer, the live
// status and the stop control. apply() with the same rows only updates what changed, so a new
// reading repaints the meter alone.
class ActiveAudioBody : public QWidget {
    Q_OBJECT
public:
    explicit ActiveAudioBody(ActiveAudioBodyProps props, QWidget* parent = nullptr);
    void apply(ActiveAudioBodyProps props);

    AudioLevelMeter* meter() const noexcept { return meter_; }
    MicrophoneControl* stopControl() const noexcept { return stop_; }

private:
    void rebuild();
    void refreshRows();
    bool sameRows(const ActiveAudioBodyProps& other) const;

    ActiveAudioBodyProps props_;
    ui::TextView* timer_ = nullptr;
    ui::TextView* status_ = nullptr;
    CheckGlyphView* statusGlyph_ = nullptr;
    AudioLevelMeter* meter_ = nullptr;
    MicrophoneControl* stop_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace kelmora
