#pragma once

#include <QString>

namespace kelmora {

// One native recognition attempt that the host replayed on the recorded audio.
struct SpeechRecognitionAttemptRecord {
    qint64 attempt = 0;
    QString code; // the host's failure code of that attempt

    bool operator==(const SpeechRecognitionAttemptRecord&) const = default;
};

} // namespace kelmora
