#pragma once

#include "app/core/model/system_voice.h"

#include <QList>
#include <QString>

#include <utility>

namespace kelmora {

// A well-known system voice whose premium and enhanced variants sound best for a tutor.
struct KnownBetterVoice {
    QString name;
    QString locale;
    TutorVoiceGender gender = TutorVoiceGender::female;
};

// The known better voices, by locale, female before male.
const QList<KnownBetterVoice>& knownBetterVoices();

// A known voice with the qualities the learner could still download (premium before enhanced).
struct VoiceDownloadRow {
    KnownBetterVoice voice;
    QList<VoiceQuality> missingQualities;

    // The element id of the row's download option, such as "voice-download-option-en-gb-m-daniel".
    QString id() const;
};

using VoiceDownloadLocaleGroup = std::pair<QString, QList<VoiceDownloadRow>>;

// The rows of the dialect's own locale, then one group per other locale that has rows.
struct VoiceDownloadGroup {
    QList<VoiceDownloadRow> primary;
    QList<VoiceDownloadLocaleGroup> groups;

    bool isEmpty() const;
};

// The known better voices of the gender that are not installed in premium or enhanced quality,
// grouped and ordered by locale as the installed voices are, each group by name.
VoiceDownloadGroup voicesToDownload(EnglishDialect dialect, TutorVoiceGender gender,
                                    const QList<SystemVoice>& installed);

} // namespace kelmora
