#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

namespace kelmora {

struct AudioLevelMeterProps {
    // 0..1 each; other values are clamped, a level that is not a number counts as 0.
    QList<double> levels{};
    QColor barColor = QColor(0xFF1D1A16);
    double barWidth = 4;
    double maximumHeight = 24;
    double minimumBarHeight = 2;
    double gap = 4;
    // With a prefix the bars are "meter_bar" elements.
    std::optional<QString> keyPrefix{};
    // With a key the meter is a "meter" element.
    std::optional<QString> key{};
    bool operator==(const AudioLevelMeterProps&) const = default;
};

// The live microphone levels: one bottom-aligned bar per level, centred at the bottom of a box
// exactly n bars and n - 1 gaps wide and the maximum height high.
class AudioLevelMeter : public QWidget {
    Q_OBJECT

public:
    explicit AudioLevelMeter(const AudioLevelMeterProps& props, QWidget* parent = nullptr);
    void apply(const AudioLevelMeterProps& props);
    const QList<QWidget*>& bars() const noexcept { return bars_; }

private:
    void rebuildBars();
    void rekey();
    void placeBars();

    AudioLevelMeterProps props_;
    QList<QWidget*> bars_{};
};

} // namespace kelmora
