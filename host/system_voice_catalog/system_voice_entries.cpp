/*
 * Filters the platform's installed voices and flattens each one that passes into a map of strings.
 * It keeps no state between calls, so the reader can run it on the UI thread or on the loader's
 * thread.
 */
#include "host/system_voice_catalog/system_voice_entries.h"

namespace kelmora::host {

namespace {

QString qualityName(platform::InstalledVoiceQuality quality)
{
    switch (quality) {
    case platform::InstalledVoiceQuality::premium:
        return QStringLiteral("premium");
    case platform::InstalledVoiceQuality::enhanced:
        return QStringLiteral("enhanced");
    case platform::InstalledVoiceQuality::standard:
        break;
    }
    // Standard quality ends here as "default". The switch has no default label, so a compiler can
    // warn when a new enumerator is left out.
    return QStringLiteral("default");
}

} // namespace

VoiceCatalogSnapshot englishVoiceEntries(const QList<platform::InstalledVoice>& voices)
{
    VoiceCatalogSnapshot entries;
    for (const platform::InstalledVoice& voice : voices) {
        QString locale = voice.language;
        // "en_GB" becomes "en-GB" and passes, and the entry carries that form. The prefix test is
        // case-sensitive, so "EN-US" is skipped just as "pl-PL" is.
        locale.replace(u'_', u'-');
        if (!locale.startsWith(u"en-"))
            continue;
        QString gender;
        switch (voice.gender) {
        case platform::InstalledVoiceGender::male:
            gender = QStringLiteral("male");
            break;
        case platform::InstalledVoiceGender::female:
            gender = QStringLiteral("female");
            break;
        case platform::InstalledVoiceGender::unspecified:
            // Inside the switch, `continue` acts on the loop, so this voice yields no entry.
            continue;
        }
        entries.append(engine::ChannelMap{
            {QStringLiteral("id"), voice.identifier},
            {QStringLiteral("name"), voice.name},
            {QStringLiteral("locale"), locale},
            {QStringLiteral("gender"), gender},
            {QStringLiteral("quality"), qualityName(voice.quality)},
        });
    }
    return entries;
}

} // namespace kelmora::host
