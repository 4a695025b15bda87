#pragma once

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace kelmora::engine {
class Messenger;
}

namespace kelmora {

// A text the host answers the same way for the whole process (the app version, the device
// identifier hash), read once: callers share the pending read and, after it succeeded, its
// value. A failed read is forgotten, so that the next caller asks the host again.
//
// The read fails with the `unavailable` failure when the host answers an error, has no handler,
// answers nothing or answers a text that does not match `format` as a whole; an answer of
// another kind is a FormatError with `notTextMessage` (which never quotes the answer).
class FixedHostValue {
public:
    using FailureFactory = std::function<std::exception_ptr()>;

    FixedHostValue(engine::Messenger& messenger, const QString& channel, QString method, QRegularExpression format,
                   FailureFactory unavailable, QString notTextMessage);
    ~FixedHostValue();

    QCoro::Task<QString> read();

private:
    struct State;
    static QCoro::Task<QString> askHost(std::shared_ptr<State> state);
    static QCoro::Task<void> forgetIfFailed(std::weak_ptr<State> state, quint64 readNumber);

    std::shared_ptr<State> state_;
};

} // namespace kelmora
