#pragma once

#include "app/channels/contracts/microphone_reading.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>

namespace kelmora {

// Metering of the default audio input. While metering, every reading is broadcast; a malformed
// host event or a failure of the event stream is broadcast as readingFailed instead.
class Microphone : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<void> stop() = 0;

Q_SIGNALS:
    void readingChanged(const kelmora::MicrophoneReading& reading);
    void readingFailed(std::exception_ptr error);
};

} // namespace kelmora
