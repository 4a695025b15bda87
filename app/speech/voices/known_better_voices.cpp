/*
 * Works out which better voices the learner could still install. A fixed table of known voices is
 * compared with the installed ones through a text key for each voice and quality, and what is
 * missing becomes rows grouped by locale. The dialect's own locale is split off as the primary
 * rows, and the other groups follow in the dialect's sort order.
 */
#include "app/speech/voices/known_better_voices.h"

#include "app/speech/voices/voice_display_groups.h"
#include "base/text.h"

#include <QSet>

#include <algorithm>

namespace kelmora {

namespace {

// The flite voices come with one package, in its enhanced quality (as the host reports them).
QList<KnownBetterVoice> knownBetterVoiceTable()
{
    const QString flite = QStringLiteral("libflite1");
    const QList<VoiceQuality> enhanced{VoiceQuality::enhanced};
    return {
        {QStringLiteral("Sally"), QStringLiteral("en-US"), TutorVoiceGender::female, enhanced, flite},
        {QStringLiteral("Richard"), QStringLiteral("en-US"), TutorVoiceGender::male, enhanced, flite},
        {QStringLiteral("Alan"), QStringLiteral("en-scotland"), TutorVoiceGender::male, enhanced, flite},
    };
}

QString installedVoiceKey(const QString& displayName, const QString& locale, TutorVoiceGender gender,
                          VoiceQuality quality)
{
    // Only the name ignores case: "sally" matches "Sally", but a locale written "en-us" would not
    // match "en-US". Both sides of the comparison must use this function.
    return text::toLower(displayName) + u'|' + locale + u'|' + memberName(gender) + u'|' + memberName(quality);
}

bool byLowerCaseName(const VoiceDownloadRow& left, const VoiceDownloadRow& right)
{
    return text::toLower(left.voice.name) < text::toLower(right.voice.name);
}

} // namespace

const QList<KnownBetterVoice>& knownBetterVoices()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const QList<KnownBetterVoice> table = knownBetterVoiceTable();
    return table;
}

QString VoiceDownloadRow::id() const
{
    // Richard in en-US gives "voice-download-option-en-us-m-richard". The qualities are not part
    // of the id.
    return QStringLiteral("voice-download-option-") + text::toLower(voice.locale) + u'-'
        + (voice.gender == TutorVoiceGender::female ? u'f' : u'm') + u'-' + text::toLower(voice.name);
}

bool VoiceDownloadGroup::isEmpty() const
{
    // A group without rows counts as empty too, so the mere presence of groups does not decide the
    // answer.
    return primary.isEmpty() && std::all_of(groups.begin(), groups.end(), [](const VoiceDownloadLocaleGroup& group) {
               return group.second.isEmpty();
           });
}

VoiceDownloadGroup voicesToDownload(EnglishDialect dialect, TutorVoiceGender gender,
                                    const QList<SystemVoice>& installed)
{
    QSet<QString> installedKeys;
    for (const SystemVoice& voice : installed)
        installedKeys.insert(installedVoiceKey(voice.displayName(), voice.locale, voice.gender, voice.quality));

    QList<VoiceDownloadLocaleGroup> byLocale;
    for (const KnownBetterVoice& known : knownBetterVoices()) {
        if (known.gender != gender)
            continue;
        VoiceDownloadRow row{known, {}};
        // Each quality is checked on its own, in table order, so a voice installed in one quality
        // is still offered in another.
        for (const VoiceQuality quality : known.qualities) {
            if (!installedKeys.contains(installedVoiceKey(known.name, known.locale, known.gender, quality)))
                row.missingQualities.append(quality);
        }
        // Skipped before any group is made, so no locale appears without rows. With Richard
        // installed in enhanced quality, a request for male voices leaves only Alan's en-scotland
        // group.
        if (row.missingQualities.isEmpty())
            continue;
        const auto group
            = std::find_if(byLocale.begin(), byLocale.end(), [&known](const VoiceDownloadLocaleGroup& candidate) {
                  return candidate.first == known.locale;
              });
        if (group == byLocale.end())
            byLocale.append({known.locale, {row}});
        else
            group->second.append(row);
    }

    const QString ownLocale = dialectLocale(dialect);
    VoiceDownloadGroup download;
    for (auto& [locale, rows] : byLocale) {
        std::stable_sort(rows.begin(), rows.end(), byLowerCaseName);
        // Needs the exact locale. If the dialect's locale is en-US and no male voice is installed,
        // Richard becomes primary and Alan goes to the en-scotland group; with no exact match
        // primary stays empty.
        if (locale == ownLocale)
            download.primary = rows;
        else
            download.groups.append({locale, rows});
    }
    // Being stable, the sort leaves groups with equal keys in the order of the table.
    std::stable_sort(download.groups.begin(), download.groups.end(),
                     [dialect](const VoiceDownloadLocaleGroup& left, const VoiceDownloadLocaleGroup& right) {
                         return localeGroupSortKey(dialect, left.first) < localeGroupSortKey(dialect, right.first);
                     });
    return download;
}

} // namespace kelmora
