#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "app/screens/conversation/composer/composer_mode.h"

#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

// What the conversation screen gives its composer at every refresh.
struct ConversationComposerProps {
    // False while a turn is in flight (sending, waiting, saving).
    bool enabled = true;
    // The message draft, or the profile answer during a profile edit.
    QString draft{};
    ComposerMode mode = ComposerMode::idle;
    // The session's live transcript while its status is listening; absent otherwise.
    std::optional<QString> listeningText{};
    MicrophoneReading reading = MicrophoneReading::silent();
    ProfileEdit profileEdit = ProfileEdit::none;
    // A dictation error, or the profile edit's error.
    std::optional<QString> errorText{};
    // The surface's dock card holds the composer; otherwise it wraps itself in one.
    bool insideDock = false;
    bool training = false;
    // In a short window the hint stands 6 below the row instead of 10.
    bool shortWindow = false;
    // Today's daily limit; the empty view during a profile edit.
    DailyUsageView usage{};
};

// What the composer asks of the screen. Every action is optional.
struct ConversationComposerActions {
    // Start, or stop, the dictation.
    std::function<void()> microphone{};
    // Send the draft (or save the profile answer).
    std::function<void()> send{};
    std::function<void()> cancelProfileEdit{};
    // Every change of the draft, typed, cleared or set through accessibility.
    std::function<void(const QString&)> draftChanged{};
};

} // namespace kelmora
