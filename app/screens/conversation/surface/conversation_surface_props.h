#pragma once

#include "app/conversation/client/daily_usage_limit.h"
#include "app/screens/conversation/composer/conversation_composer_props.h"
#include "app/screens/conversation/focus_row/conversation_focus_row_data.h"
#include "app/screens/conversation/header/conversation_header_props.h"
#include "app/screens/conversation/history/conversation_history_props.h"

#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

// What the dock is built from; the turn in flight is read from the history's session state.
struct ConversationDockProps {
    // A practice conversation (the surface leaves it out during a profile edit).
    bool training = false;
    // The corrected sentence being practised; absent in a main conversation or when its turn is gone.
    std::optional<QString> trainingSentence{};
    // The spoken greeting is over or never ran.
    bool audioIdle = true;
    bool composerShown = true;
    // Absent in training and during a profile edit.
    std::optional<ConversationFocusRowData> focusRow{};
    // Today's daily limit.
    DailyUsageView usage{};
    // The message composer, or the name's during a profile edit; the surface sets where it stands,
    // whether it is enabled and its limit.
    ConversationComposerProps composer{};
};

// What the conversation screen gives its surface at every refresh.
struct ConversationSurfaceProps {
    ConversationHeaderProps header{};
    ConversationHistoryProps history{};
    ConversationDockProps dock{};
};

struct ConversationSurfaceActions {
    ConversationHeaderActions header{};
    ConversationHistoryActions history{};
    ConversationComposerActions composer{};
    // Replays the practised sentence as a tutor text.
    std::function<void(const QString&)> replayTrainingSentence{};
};

// A turn is being sent, waited for or saved.
bool turnStatusInFlight(HistoryTurnStatus status);

} // namespace kelmora
