#pragma once

#include "app/core/model/system_voice.h"
#include "app/core/model/user_configuration.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelmora {

class AppLocalizations;

struct ConversationVoiceQuery {
    UserConfiguration configuration{};
    TutorVoiceGender gender = TutorVoiceGender::female;
    QList<SystemVoice> voices{};
    // Seeded for visual capture; a seeded name wins over the installed voice, quality and all.
    std::optional<QString> seededName{};
    std::optional<VoiceQuality> seededQuality{};
};

// The voice the header's pill names: the saved voice of the current dialect and the tutor's
// gender among the installed voices, unless a name was seeded.
struct ConversationVoiceShown {
    std::optional<QString> name{};
    std::optional<VoiceQuality> quality{};
    bool operator==(const ConversationVoiceShown&) const = default;
};

ConversationVoiceShown conversationVoiceShown(const ConversationVoiceQuery& query);

// The name, or "Voice" when there is none.
QString conversationVoicePillName(const AppLocalizations& texts, const ConversationVoiceShown& voice);
// The pill's accessibility label: the name alone, or with its quality.
QString conversationVoicePillAccessibilityLabel(const AppLocalizations& texts, const ConversationVoiceShown& voice);

} // namespace kelmora
