#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace kelmora {

Q_DECLARE_LOGGING_CATEGORY(freshGreetingNoticeLog)

// One step of the conversation screen's spoken greeting, for the developer log.
struct FreshGreetingNotice {
    QString event{}; // "sequence_scheduled", "sequence_finished" ...
    QString tutorId{};
    QString stage{};
    std::exception_ptr error{};
};

// "event=<event> tutor=<id> stage=<stage> error_type=<class or none>".
QString freshGreetingNoticeLine(const FreshGreetingNotice& notice);
// Writes the line under "kelmora.fresh_greeting_notice".
void logFreshGreetingNotice(const FreshGreetingNotice& notice);

} // namespace kelmora
