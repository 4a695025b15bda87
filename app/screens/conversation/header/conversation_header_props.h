#pragma once

#include "app/core/model/system_voice.h"
#include "app/core/model/tutor.h"
#include "app/core/model/user_configuration.h"
#include "app/screens/conversation/composer/composer_mode.h"

#include <QList>

#include <functional>
#include <optional>

namespace kelmora {

// What the conversation screen gives its header at every refresh; the screen owns every flag.
struct ConversationHeaderProps {
    Tutor tutor{};
    UserProfile profile{};
    UserConfiguration configuration{};
    bool profileMenuOpen = false;
    bool dialectMenuOpen = false;
    bool uiLanguageMenuOpen = false;
    bool clearConfirmOpen = false;
    bool finishConfirmOpen = false;
    // A turn is being sent, waited for or saved.
    bool busy = false;
    bool profileEditActive = false;
    // A practice conversation, outside a profile edit.
    bool training = false;
    std::optional<QString> seededVoiceName{};
    std::optional<VoiceQuality> seededVoiceQuality{};
    QList<SystemVoice> voices{};
    // Absent: every dialect is ready.
    std::function<bool(EnglishDialect)> isVariantReady{};
};

// What the header asks of the screen; an absent action leaves its control inert.
struct ConversationHeaderActions {
    std::function<void()> openProfileMenu{};
    std::function<void()> closeProfileMenu{};
    std::function<void(ProfileEdit)> startProfileEdit{};
    std::function<void(bool)> dialectOpenChanged{};
    std::function<void(EnglishDialect)> dialectSelected{};
    std::function<void(bool)> uiLanguageOpenChanged{};
    std::function<void()> voiceChange{};
    std::function<void()> toggleClear{};
    std::function<void()> clearCancel{};
    std::function<void()> clearConfirm{};
    std::function<void()> finishRequest{};
    std::function<void()> finishCancel{};
    std::function<void()> finishConfirm{};
};

} // namespace kelmora
