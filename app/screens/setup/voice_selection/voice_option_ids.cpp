/*
 * Builds voice row ids and finds the display names that need a quality suffix in them. Counting,
 * lookup and id all use the lower-cased name, so "Ava" and "AVA" count as one shared name.
 */
#include "app/screens/setup/voice_selection/voice_option_ids.h"

#include <QHash>

namespace kelmora {

QString voiceOptionId(EnglishDialect dialect, bool withQuality, TutorVoiceGender gender, const SystemVoice& voice)
{
    // A premium female us voice shown as "Ava" gives "voice-option-us-f-ava", or
    // "voice-option-us-f-ava-premium" when withQuality is set. Spaces in the name stay as they
    // are.
    QString id = QStringLiteral("voice-option-")
        + (dialect == EnglishDialect::us ? QStringLiteral("us") : QStringLiteral("uk")) + u'-'
        + (gender == TutorVoiceGender::female ? u'f' : u'm') + u'-' + voice.displayName().toLower();
    if (withQuality) {
        if (voice.quality == VoiceQuality::premium)
            id += QStringLiteral("-premium");
        else if (voice.quality == VoiceQuality::enhanced)
            id += QStringLiteral("-enhanced");
    }
    return id;
}

QSet<QString> duplicateVoiceDisplayNames(const QList<SystemVoice>& voices)
{
    QHash<QString, int> counts;
    for (const SystemVoice& voice : voices)
        ++counts[voice.displayName().toLower()];
    QSet<QString> duplicates;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 1)
            duplicates.insert(it.key());
    }
    return duplicates;
}

QString voiceRowOptionId(EnglishDialect dialect, TutorVoiceGender gender, const SystemVoice& voice,
                         const QSet<QString>& duplicates)
{
    // The set must hold lower-cased names, as duplicateVoiceDisplayNames returns them.
    return voiceOptionId(dialect, duplicates.contains(voice.displayName().toLower()), gender, voice);
}

} // namespace kelmora
