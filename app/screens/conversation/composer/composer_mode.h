#pragma once

#include "base/enum_names.h"

namespace kelmora {

// Where the learner's dictation stands, as the conversation screen keeps it.
enum class ComposerMode { idle, recording, processing, awaitingTranscript, transcribed };

// The dictation runs or waits for its transcript.
inline bool isDictating(ComposerMode mode) noexcept
{
    return mode == ComposerMode::recording || mode == ComposerMode::processing
        || mode == ComposerMode::awaitingTranscript;
}

// The profile detail being edited in place on the conversation screen.
enum class ProfileEdit { none, name, level };

template<>
struct EnumNames<ComposerMode> {
    static constexpr std::string_view type = "ComposerMode";
    static constexpr std::array<std::string_view, 5> members{"idle", "recording", "processing", "awaitingTranscript",
                                                             "transcribed"};
};

template<>
struct EnumNames<ProfileEdit> {
    static constexpr std::string_view type = "ProfileEdit";
    static constexpr std::array<std::string_view, 3> members{"none", "name", "level"};
};

} // namespace kelmora
