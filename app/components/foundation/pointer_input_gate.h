#pragma once

#include <QObject>

class QWidget;

namespace kelmora::ui {

// Makes a widget and everything inside it ignore the pointer while closed, without disabling
// anything: the controls keep their look, their focus and their keyboard. Widgets added later
// inside it are covered too.
class PointerInputGate : public QObject {
    Q_OBJECT

public:
    explicit PointerInputGate(QWidget* root);

    void setOpen(bool open);
    bool isOpen() const noexcept { return open_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    bool open_ = true;
};

} // namespace kelmora::ui
