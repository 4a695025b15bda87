/*
 * Chooses the voice to show on the conversation header's pill and words it. The chosen voice
 * passes from conversationVoiceShown() to the two text helpers, whose visible and spoken forms
 * share one name, fallback included.
 */
#include "app/screens/conversation/header/conversation_header_voice.h"

#include "app/components/voice/voice_quality_badge.h"
#include "app/texts/app_localizations.h"

#include <algorithm>

namespace kelmora {

ConversationVoiceShown conversationVoiceShown(const ConversationVoiceQuery& query)
{
    // A seeded name without a seeded quality shows no quality, and a seeded quality without a name
    // is ignored.
    if (query.seededName)
        return {.name = query.seededName, .quality = query.seededQuality};
    const std::optional<QString>& id
        = query.configuration.voiceId(query.configuration.currentEnglishDialect, query.gender);
    if (!id)
        return {};
    const auto found = std::find_if(query.voices.cbegin(), query.voices.cend(),
                                    [&id](const SystemVoice& voice) { return voice.id == *id; });
    // A saved id missing from the list gives an empty result, so the pill reads the fallback name.
    if (found == query.voices.cend())
        return {};
    return {.name = found->displayName(), .quality = found->quality};
}

QString conversationVoicePillName(const AppLocalizations& texts, const ConversationVoiceShown& voice)
{
    return voice.name ? *voice.name : texts.conversationVoiceFallbackName();
}

QString conversationVoicePillAccessibilityLabel(const AppLocalizations& texts, const ConversationVoiceShown& voice)
{
    const QString name = conversationVoicePillName(texts, voice);
    if (!voice.quality)
        return name;
    return texts.conversationVoicePillAccessibility(localizedVoiceQualityName(texts, *voice.quality), name);
}

} // namespace kelmora
