#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace kelmora {

enum class LoopDirection { forwards, forwardsAndBack };

// A repeating 0..1 controller of an indicator that ticks only while its widget is shown. A
// frozen value (tests, screenshots, reduced motion) stops it at that value.
class LoopingMotion : public QObject {
    Q_OBJECT

public:
    LoopingMotion(QWidget* view, std::chrono::milliseconds cycle, LoopDirection direction,
                  std::function<void(double)> onValue);

    double value() const noexcept { return value_; }
    bool isRunning() const;
    void freezeAt(std::optional<double> value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startOrStop();
    void take(double value);

    QPointer<QWidget> view_;
    QVariantAnimation* animation_;
    LoopDirection direction_;
    std::function<void(double)> onValue_;
    std::optional<double> frozen_{};
    double value_ = 0;
};

} // namespace kelmora
