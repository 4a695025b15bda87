#pragma once

#include "app/screens/conversation/conversation_screen_layout_props.h"

namespace kelmora::test {

// The conversation screen's props for the benchmarks: Ann, an intermediate learner, talking with
// Mia over these turns, the composer ready to send and twenty minutes left today.
inline ConversationScreenLayoutProps benchmarkConversationProps(TurnList turns)
{
    ConversationScreenLayoutProps props;
    props.surface.header.tutor.id = QStringLiteral("benchmark-tutor");
    props.surface.header.tutor.name = QStringLiteral("Mia");
    props.surface.header.profile = {.name = QStringLiteral("Ann"), .englishLevel = EnglishLevel::intermediate};
    props.surface.history.greeting = QStringLiteral("Hello, Ann. What shall we talk about today?");
    props.surface.history.turns = std::move(turns);
    props.surface.dock.focusRow = ConversationFocusRowData{.actionsAvailable = true};
    props.surface.dock.usage = DailyUsageView(std::nullopt, 20 * 60);
    return props;
}

} // namespace kelmora::test
