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

// What the conversation screen's controller changes as the learner and the sessions act; the
// objects it makes once (sessions, drafts, the end scroller) are its own members.
struct ConversationScreenFields {
    ConversationState sessionState{};
    ComposerMode composerMode = ComposerMode::idle;
    ProfileEdit profileEdit = ProfileEdit::none;
    std::optional<EnglishLevel> selectedLevel{};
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
    // Launch-debug presentations.
    bool frozenWaiting = false;
    bool seededReplyTranslationLoading = false;
    bool seededReplyTranslationError = false;
    std::optional<QString> voiceNameOverride{};
    std::optional<VoiceQuality> voiceQualityOverride{};
    // No spoken greeting is scheduled or playing.
    bool audioIdle = true;
    std::optional<QString> profileError{};
    // A launch-debug profile error waiting for the texts.
    std::optional<ProfileEdit> pendingProfileInputError{};
    quint64 profileEditGeneration = 0;
    // The learner-language tag seen at the last dependency pass.
    std::optional<QString> learnerLanguageTag{};
    QSet<QString> failedReplyTranslations{};
    QSet<QString> pendingReplyTranslations{};
    // Language tag -> static key -> text.
    QHash<QString, QHash<QString, QString>> staticTranslations{};
    QSet<QString> pendingStaticTranslations{};
    QSet<QString> failedStaticTranslations{};
};

} // namespace kelmora
