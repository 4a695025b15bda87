/*
 * Splits voices by locale and sorts them for display. groupVoicesForDisplay() puts the dialect's
 * own voices in primary and the others in per-locale groups, sorts inside each, then orders the
 * groups by short text keys; inDisplayOrder() flattens the result into a new list. Locales are
 * compared exactly, case included.
 */
#include "app/speech/voices/voice_display_groups.h"

#include "base/text.h"

#include <algorithm>

namespace kelmora {

QList<SystemVoice> VoiceDisplayGroups::inDisplayOrder() const
{
    QList<SystemVoice> ordered = primary;
    for (const auto& [locale, voices] : groups)
        ordered.append(voices);
    return ordered;
}

bool precedesInVoiceOrder(const SystemVoice& left, const SystemVoice& right)
{
    // A lower enum value ranks first, and quality outweighs the name.
    if (left.quality != right.quality)
        return int(left.quality) < int(right.quality);
    const QString leftName = text::toLower(left.name);
    const QString rightName = text::toLower(right.name);
    if (leftName != rightName)
        return leftName < rightName;
    // Separates voices whose names differ only in case, so their order does not depend on the
    // input order.
    return left.id < right.id;
}

void sortInVoiceOrder(QList<SystemVoice>& voices)
{
    std::stable_sort(voices.begin(), voices.end(), precedesInVoiceOrder);
}

QString voiceLocaleSortKey(QStringView locale)
{
    static const QList<std::pair<QString, QString>> keys{
        {QStringLiteral("en-AU"), QStringLiteral("0")}, {QStringLiteral("en-IN"), QStringLiteral("1")},
        {QStringLiteral("en-IE"), QStringLiteral("2")}, {QStringLiteral("en-scotland"), QStringLiteral("3")},
        {QStringLiteral("en-ZA"), QStringLiteral("4")}, {QStringLiteral("en-GB"), QStringLiteral("5")},
        {QStringLiteral("en-US"), QStringLiteral("6")},
    };
    for (const auto& [known, key] : keys) {
        if (locale == known)
            return key;
    }
    // The leading 9 puts unlisted locales after the listed ones, in text order among themselves:
    // en-NZ gives 9en-NZ, which follows the 6 of en-US.
    return u'9' + locale.toString();
}

QString dialectLocale(EnglishDialect dialect)
{
    return dialect == EnglishDialect::us ? QStringLiteral("en-US") : QStringLiteral("en-GB");
}

QString localeGroupSortKey(EnglishDialect dialect, QStringView locale)
{
    const EnglishDialect other = dialect == EnglishDialect::us ? EnglishDialect::uk : EnglishDialect::us;
    // The empty key sorts before every other.
    if (locale == dialectLocale(other))
        return {};
    return voiceLocaleSortKey(locale);
}

VoiceDisplayGroups groupVoicesForDisplay(EnglishDialect dialect, const QList<SystemVoice>& voices,
                                         const QList<SystemVoice>& fallbackVoices)
{
    const QString ownLocale = dialectLocale(dialect);
    VoiceDisplayGroups display;
    auto addToGroup = [&display](const SystemVoice& voice) {
        const auto group
            = std::find_if(display.groups.begin(), display.groups.end(),
                           [&voice](const VoiceLocaleGroup& candidate) { return candidate.first == voice.locale; });
        // A locale's first voice opens its group, so no group is ever empty.
        if (group == display.groups.end())
            display.groups.append({voice.locale, {voice}});
        else
            group->second.append(voice);
    };
    for (const SystemVoice& voice : voices) {
        if (voice.locale == ownLocale)
            display.primary.append(voice);
        else
            addToGroup(voice);
    }
    // Fallback voices in the dialect's own locale are dropped, so they never mix with primary.
    for (const SystemVoice& voice : fallbackVoices) {
        if (voice.locale != ownLocale)
            addToGroup(voice);
    }
    sortInVoiceOrder(display.primary);
    for (auto& [locale, grouped] : display.groups)
        sortInVoiceOrder(grouped);
    // For the American dialect, en-GB has the empty key, en-AU 0 and en-IN 1, so the groups run
    // en-GB, en-AU, en-IN.
    std::stable_sort(display.groups.begin(), display.groups.end(),
                     [dialect](const VoiceLocaleGroup& left, const VoiceLocaleGroup& right) {
                         return localeGroupSortKey(dialect, left.first) < localeGroupSortKey(dialect, right.first);
                     });
    return display;
}

} // namespace kelmora
