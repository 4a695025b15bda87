#pragma once

#include "engine/channel_value.h"
#include "host/speech_synthesis/speech_synthesis_trace.h"

#include <chrono>
#include <optional>

namespace kelmora::host {

// The operation id and part index as the caller gave them, whatever else the arguments hold.
SpeechOperationTag operationTagOf(const engine::ChannelValue& arguments);

// The delays of a "speak" or "preview": the pause inside the utterance before it speaks
// (0 to 1 s, 0.25 s unless given) and the pause kept after its natural end (0 to 5 s, 0.45 s
// unless given).
struct SpeechDelays {
    static constexpr std::chrono::milliseconds defaultPreUtterance{250};
    static constexpr std::chrono::milliseconds defaultPostUtterance{450};

    std::chrono::milliseconds preUtterance = defaultPreUtterance;
    std::chrono::milliseconds postUtterance = defaultPostUtterance;

    static SpeechDelays of(const engine::ChannelValue& arguments);
};

} // namespace kelmora::host
