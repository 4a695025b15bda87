#pragma once

#include <QStringList>
#include <QtGlobal>

namespace kelmora::test {

// Records the messages Qt logs (warnings included) while it lives.
class QtMessageRecorder {
public:
    QtMessageRecorder() { previous_ = qInstallMessageHandler(&QtMessageRecorder::handle); }
    ~QtMessageRecorder()
    {
        qInstallMessageHandler(previous_);
        messages.clear();
    }
    QtMessageRecorder(const QtMessageRecorder&) = delete;
    QtMessageRecorder& operator=(const QtMessageRecorder&) = delete;

    // A message handler is a plain function, so what it records is the class's.
    static inline QStringList messages;

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; }
    QtMessageHandler previous_ = nullptr;
};

} // namespace kelmora::test
