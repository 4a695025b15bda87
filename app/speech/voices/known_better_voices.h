#pragma once

#include "app/core/model/system_voice.h"

#include <QList>
#include <QString>

#include <utility>

namespace kelmora {

// A better-sounding voice that a package of this system adds, in the qualities it comes in.
struct KnownBetterVoice {
    QString name;
    QString locale;
    TutorVoiceGender gender = TutorVoiceGender::female;
    QList<VoiceQuality> qualities; // premium before enhanced
    QString package; // the system package that installs it
};

// The known better voices, by locale, female before male: today the flite voices.
const QList<KnownBetterVoice>& knownBetterVoices();

// A known voice with the qualities the learner could still install (premium before enhanced).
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

// The known better voices of the gender that are not installed in the qualities they come in,
// grouped and ordered by locale as the installed voices are, each group by name.
VoiceDownloadGroup voicesToDownload(EnglishDialect dialect, TutorVoiceGender gender,
                                    const QList<SystemVoice>& installed);

} // namespace kelmora
