#pragma once

#include "app/core/model/system_voice.h"

#include <QList>
#include <QString>

#include <utility>

namespace kelmora {

// Voices of one locale, in voice order.
using VoiceLocaleGroup = std::pair<QString, QList<SystemVoice>>;

// The voices of a role as the voice choice shows them: those of the dialect's own locale
// first, then one group per other locale.
struct VoiceDisplayGroups {
    QList<SystemVoice> primary;
    QList<VoiceLocaleGroup> groups;

    // The primary voices, then each group's voices in group order.
    QList<SystemVoice> inDisplayOrder() const;
};

// Best quality first, then by name in lower case, then by id.
bool precedesInVoiceOrder(const SystemVoice& left, const SystemVoice& right);
void sortInVoiceOrder(QList<SystemVoice>& voices);

// "en-AU" "0", "en-IN" "1", "en-IE" "2", "en-scotland" "3", "en-ZA" "4", "en-GB" "5", "en-US" "6",
// any other locale "9" followed by the locale; keys compare as texts.
QString voiceLocaleSortKey(QStringView locale);

// "en-US" for American, "en-GB" for British English.
QString dialectLocale(EnglishDialect dialect);

// Where a locale's group goes among the other groups of the dialect's voices: the other
// dialect's locale first, the rest by voiceLocaleSortKey.
QString localeGroupSortKey(EnglishDialect dialect, QStringView locale);

VoiceDisplayGroups groupVoicesForDisplay(EnglishDialect dialect, const QList<SystemVoice>& voices,
                                         const QList<SystemVoice>& fallbackVoices);

} // namespace kelmora
