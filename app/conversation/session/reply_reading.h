#pragma once

#include "app/core/model/tutor_reply.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace kelmora {

class Clock;
class SpeechOutputService;

// A tutor reply to be read aloud with the tutor's voice.
struct ReplyReading {
    // Both outlive the reading.
    SpeechOutputService& speechOutput;
    Clock& clock;
    TutorReply reply{};
    QString voiceId{};
    // False once the work the reading belongs to was overtaken.
    std::function<bool()> stillCurrent;
};

inline constexpr std::chrono::milliseconds pauseBetweenReplyParagraphs{550};
inline constexpr std::chrono::milliseconds pauseBeforeCorrection{2000};

// Reads the reply paragraph by paragraph, a short pause between them, then, after a longer pause,
// its correction's title and form. True when it ran to its end or someone else stopped the speech
// output; false as soon as the reading was overtaken. Fails with the speech output's failure.
QCoro::Task<bool> readReplyAloud(ReplyReading reading);

} // namespace kelmora
