#pragma once

#include "app/conversation/focus/conversation_focus.h"
#include "app/core/model/system_voice.h"
#include "app/core/model/tutor.h"
#include "app/core/model/user_configuration.h"
#include "app/screens/conversation/conversation_screen_layout_props.h"
#include "app/screens/conversation/conversation_screen_props.h"

#include <QList>

#include <functional>
#include <optional>

namespace kelmora {

class AppLocalizations;

// What the view's props are made of at a refresh: the controller's props and fields, the
// stored configuration and the installed voices.
struct ConversationScreenLayoutInputs {
    const ConversationScreenProps& screen;
    const ConversationScreenFields& fields;
    const AppLocalizations& texts;
    Tutor tutor{};
    bool training = false;
    // The corrected sentence of the practice; absent in a main conversation.
    std::optional<QString> trainingSentence{};
    UserConfiguration configuration{};
    ConversationFocusSummary focusSummary{};
    DailyUsageView usage{};
    QList<SystemVoice> voices{};
    std::function<bool(EnglishDialect)> isVariantReady{};
};

// The focus row's callbacks are the caller's: the mapping only decides whether the row stands.
ConversationScreenLayoutProps conversationScreenLayoutProps(const ConversationScreenLayoutInputs& inputs);

} // namespace kelmora
