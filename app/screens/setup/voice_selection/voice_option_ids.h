#pragma once

#include "app/core/model/system_voice.h"

#include <QList>
#include <QSet>
#include <QString>

namespace kelmora {

// The element id of a voice row: "voice-option-<us|uk>-<f|m>-<lower-cased display name>", with
// "-premium" or "-enhanced" added when asked (Basic adds nothing).
QString voiceOptionId(EnglishDialect dialect, bool withQuality, TutorVoiceGender gender, const SystemVoice& voice);

// The lower-cased display names that occur more than once among the voices; their rows carry
// the quality so that the ids stay apart.
QSet<QString> duplicateVoiceDisplayNames(const QList<SystemVoice>& voices);

// The row ids of the voices as the list shows them, suffixed only for shared display names.
QString voiceRowOptionId(EnglishDialect dialect, TutorVoiceGender gender, const SystemVoice& voice,
                         const QSet<QString>& duplicates);

} // namespace kelmora
