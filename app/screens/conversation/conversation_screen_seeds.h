#pragma once

#include "app/conversation/client/daily_limit_scope.h"
#include "app/core/model/domain_enumerations.h"
#include "app/screens/conversation/composer/composer_mode.h"
#include "app/screens/conversation/conversation_screen_fields.h"
#include "base/json.h"

#include <QString>

#include <optional>

namespace kelmora {

class ApplicationStateStore;
class ComposerDraft;

// A frozen failed turn shown for a visual capture.
struct SeededFailedTurn {
    QString text{}; // trimmed; empty when absent or blank
};

// What the "ConversationScreen." keys of the launch-debug map ask the screen to show. A key
// whose value has another type than it asks for counts as absent.
struct ConversationScreenSeeds {
    bool profileOpen = false;
    bool dialectOpen = false;
    bool uiLanguageMenuOpen = false;
    bool clearOpen = false;
    bool modeMenuOpen = false;
    std::optional<QString> voiceName{}; // trimmed, never blank
    std::optional<VoiceQuality> voiceQuality{};
    ComposerMode composerMode = ComposerMode::idle;
    std::optional<QString> composerDraft{};
    // Waiting for the tutor with this learner text; session states are then ignored.
    std::optional<QString> waitingForTutor{};
    bool replyTranslationLoading = false;
    bool replyTranslationError = false;
    std::optional<SeededFailedTurn> tutorReplyError{};
    ProfileEdit profileEdit = ProfileEdit::none;
    // Equal to the seeded edit: its input error is shown once the texts are known.
    bool profileInputError = false;
    std::optional<qint64> dailyRemainingSeconds{};
    // Present when the key holds a string; none inside for a string that names no scope.
    std::optional<std::optional<DailyLimitScope>> dailyLimitScope{};

    bool seedsDailyUsage() const { return dailyRemainingSeconds.has_value() || dailyLimitScope.has_value(); }
};

// Reads the keys from the launch-debug map (a JSON object; anything else reads as empty).
ConversationScreenSeeds conversationScreenSeeds(const json::Json& launchDebug);

// Where a screen just made takes its seeds.
struct ConversationScreenSeedTargets {
    ConversationScreenFields& fields;
    ComposerDraft& messageDraft;
    ComposerDraft& profileDraft;
};

// Puts the seeds on the screen's fields and drafts; a seeded profile edit starts from the
// store's profile.
void applyConversationScreenSeeds(const ConversationScreenSeeds& seeds, const ApplicationStateStore& store,
                                  ConversationScreenSeedTargets targets);

} // namespace kelmora
