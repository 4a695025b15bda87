#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/conversation/session/conversation_state.h"
#include "app/core/model/domain_enumerations.h"
#include "app/screens/conversation/composer/composer_mode.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace kelmora {

// The in-place edit of the learner's name or level.
struct ConversationProfileEditFields {
    ProfileEdit edit = ProfileEdit::none;
    std::optional<EnglishLevel> selectedLevel{};
    std::optional<QString> error{};
};

// Translations into the learner's language: of tutor replies by turn id, and of the fixed tutor
// texts (greeting, training opening, notice, profile question) by key.
struct ConversationTranslationFields {
    // The learner-language tag seen at the last dependency pass.
    std::optional<QString> learnerLanguageTag{};
    QSet<QString> failedReplies{};
    QSet<QString> pendingReplies{};
    // Language tag -> static key -> text.
    QHash<QString, QHash<QString, QString>> staticTexts{};
    QSet<QString> pendingStatic{};
    QSet<QString> failedStatic{};
};

// What the launch-debug map freezes or stands in for, for visual captures; the learner never
// sets any of it.
struct ConversationSeededFields {
    // Waiting for the tutor however the session's state changes.
    bool frozenWaiting = false;
    bool replyTranslationLoading = false;
    bool replyTranslationError = false;
    std::optional<QString> voiceName{};
    std::optional<VoiceQuality> voiceQuality{};
    // A profile error waiting for the texts.
    std::optional<ProfileEdit> pendingProfileInputError{};
};

// What the conversation screen's controller changes as the learner and the sessions act; the
// objects it makes once (sessions, drafts, the end scroller) are its own members.
struct ConversationScreenFields {
    ConversationState sessionState{};
    ComposerMode composerMode = ComposerMode::idle;
    MicrophoneReading reading = MicrophoneReading::silent();
    bool profileOpen = false;
    bool dialectOpen = false;
    bool uiLanguageMenuOpen = false;
    bool clearOpen = false;
    bool finishOpen = false;
    bool modeMenuOpen = false;
    // A mode or topic message handed to the session and not settled yet.
    std::optional<QString> pendingActionMessage{};
    bool advertisementHandedOver = false;
    // No spoken greeting is scheduled or playing.
    bool audioIdle = true;

    ConversationProfileEditFields profileEdit{};
    ConversationTranslationFields translations{};
    ConversationSeededFields seeded{};
};

} // namespace kelmora
