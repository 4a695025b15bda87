#pragma once

#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"
#include "app/core/model/conversation_turn.h"
#include "base/enum_names.h"
#include "base/errors.h"

#include <QString>

#include <exception>
#include <optional>

namespace kelmora {

enum class ConversationStatus {
    idle,
    listening,
    recognizing,
    sending,
    waiting,
    saving,
    speaking,
    completed,
    playbackFailed,
    failed,
    disposed,
};

template<>
struct EnumNames<ConversationStatus> {
    static constexpr std::string_view type = "ConversationStatus";
    static constexpr std::array<std::string_view, 11> members{"idle",           "listening", "recognizing", "sending",
                                                              "waiting",        "saving",    "speaking",    "completed",
                                                              "playbackFailed", "failed",    "disposed"};
};

// Listening or recognizing: a dictation holds the microphone.
inline bool isDictating(ConversationStatus status) noexcept
{
    return status == ConversationStatus::listening || status == ConversationStatus::recognizing;
}

// What the last dictation attempt left for the screen to show.
enum class SpeechInputFeedback { none, noSpeech, failed };

template<>
struct EnumNames<SpeechInputFeedback> {
    static constexpr std::string_view type = "SpeechInputFeedback";
    static constexpr std::array<std::string_view, 3> members{"none", "noSpeech", "failed"};
};

// The error of a failed turn: the screen words it by its class.
class TutorReplyFailure : public Error {
public:
    explicit TutorReplyFailure(TutorReplyFailureClass failureClass);
    TutorReplyFailureClass failureClass() const noexcept { return failureClass_; }

private:
    TutorReplyFailureClass failureClass_;
};

// What the conversation screen reads of its session; immutable once emitted.
struct ConversationState {
    ConversationStatus status = ConversationStatus::idle;
    // The trimmed message while it is sent, after a failure and when the draft is given back;
    // the transcript during dictation; empty otherwise.
    QString text{};
    // The committed turn, in speaking, completed and playbackFailed after a send.
    std::optional<ConversationTurn> turn{};
    // In failed: a TutorReplyFailure or the store's error; in playbackFailed: the playback error.
    std::exception_ptr failure{};
    SpeechInputFeedback speechFeedback = SpeechInputFeedback::none;
    std::exception_ptr speechError{};
    bool canRetry = true;
    // In completed: a tenth completed turn whose reply has not been spoken.
    bool advertisementDue = false;
    // In idle: the screen puts `text` back into its composer.
    bool restoreDraft = false;

    // Idle with nothing to show: the initial state and the one most transitions return to.
    static ConversationState plainIdle() { return {}; }
};

} // namespace kelmora
