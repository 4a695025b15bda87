#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>

namespace kelmora {

// The history list's scroll position as the end scroller moves it. The history supplies the one
// over its scroll bar; tests supply their own.
class HistoryScrollPosition : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False while the list is not laid out yet.
    virtual bool isAttached() const = 0;
    virtual double offset() const = 0;
    virtual double maximum() const = 0;
    virtual void jumpTo(double offset) = 0;
    // Eases out to the offset; completes when the animation has ended.
    virtual QCoro::Task<void> animateTo(double offset, std::chrono::milliseconds duration) = 0;
};

} // namespace kelmora
