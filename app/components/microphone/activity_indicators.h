#pragma once

#include <QWidget>

namespace kelmora {

class LoopingMotion;

// A deep-ink disc (52 x 52) with three paper bars rising and falling in turn while speech is
// turned into text.
class ProcessingIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ProcessingIndicator(QWidget* parent = nullptr);
    LoopingMotion* motion() const noexcept { return motion_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LoopingMotion* motion_;
};

// Three ink dots bobbing in turn while the tutor writes.
class TypingIndicator : public QWidget {
    Q_OBJECT

public:
    explicit TypingIndicator(QWidget* parent = nullptr);
    LoopingMotion* motion() const noexcept { return motion_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LoopingMotion* motion_;
};

} // namespace kelmora
