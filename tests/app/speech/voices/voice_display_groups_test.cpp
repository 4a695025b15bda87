/*
 * Checks how voices are ordered and grouped for display. A sort key ranks the locales, the voice
 * order ranks the voices within a list, and the grouping uses both to put the role's own locale
 * first and the other locales after it. A second list of fallback voices is merged into those
 * groups. The voices are built from short ids, so an expected order reads as a list of ids.
 */
#include "app/speech/voices/voice_display_groups.h"
#include "tests/support/qt_printers.h"
#include "tests/support/system_voice_lists.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelmora::test {
namespace {

// The name falls back to the id when none is given; only the test of the voice order needs names
// that differ from the ids.
SystemVoice voice(const char* id, const char* locale, VoiceQuality quality = VoiceQuality::premium,
                  const char* name = nullptr)
{
    return SystemVoice{QString::fromUtf8(id), QString::fromUtf8(name ? name : id), QString::fromUtf8(locale),
                       TutorVoiceGender::male, quality};
}

// Lists only the groups; the role's own locale is in the primary list and does not appear here.
QStringList localesOf(const VoiceDisplayGroups& display)
{
    QStringList locales;
    for (const auto& [locale, voices] : display.groups)
        locales.append(locale);
    return locales;
}

TEST(VoiceLocaleSortKey, OrdersTheKnownLocalesThenTheOthersByName)
{
    const QStringList locales{"en-NZ", "en-US", "en-GB", "en-ZA", "en-scotland", "en-IE", "en-IN", "en-AU", "en-CA"};
    QStringList sorted = locales;
    std::sort(sorted.begin(), sorted.end(), [](const QString& left, const QString& right) {
        // The keys are compared as text. A known locale has a single digit and any other a 9
        // followed by its name, so "3" comes before "9en-CA", and that before "9en-NZ".
        return voiceLocaleSortKey(left) < voiceLocaleSortKey(right);
    });
    EXPECT_EQ(sorted,
              (QStringList{"en-AU", "en-IN", "en-IE", "en-scotland", "en-ZA", "en-GB", "en-US", "en-CA", "en-NZ"}));
    EXPECT_EQ(voiceLocaleSortKey(u"en-scotland"), QStringLiteral("3"));
    EXPECT_EQ(voiceLocaleSortKey(u"en-CA"), QStringLiteral("9en-CA"));
    // Exact locales only: no other case or separator counts as known.
    EXPECT_EQ(voiceLocaleSortKey(u"en-us"), QStringLiteral("9en-us"));
    EXPECT_EQ(voiceLocaleSortKey(u"en_GB"), QStringLiteral("9en_GB"));
}

TEST(VoiceOrder, IsQualityThenLowerCaseNameThenId)
{
    // "bella" sorts before "Zoe" only in lower case; "zoe" and "Zoe" tie there and go by id.
    QList<SystemVoice> voices{
        voice("b", "en-US", VoiceQuality::basic, "Ava"),      voice("p2", "en-US", VoiceQuality::premium, "zoe"),
        voice("e", "en-US", VoiceQuality::enhanced, "Ava"),   voice("p1", "en-US", VoiceQuality::premium, "Zoe"),
        voice("p3", "en-US", VoiceQuality::premium, "bella"), voice("p0", "en-US", VoiceQuality::premium, "Allison")};
    sortInVoiceOrder(voices);
    // Quality is compared first, so the two voices named Ava come last despite their early name:
    // "e" is enhanced and "b" only basic.
    EXPECT_EQ(idsOf(voices), (QStringList{"p0", "p3", "p1", "p2", "e", "b"}));
}

TEST(GroupVoicesForDisplay, ABritishRoleShowsItsOwnLocaleThenAmericanThenTheOthers)
{
    const QList<SystemVoice> voices{
        voice("za", "en-ZA"),         voice("us", "en-US"), voice("gb2", "en-GB", VoiceQuality::basic),
        voice("nz", "en-NZ"),         voice("au", "en-AU"), voice("gb1", "en-GB"),
        voice("scot", "en-scotland"), voice("in", "en-IN"), voice("ie", "en-IE")};
    const VoiceDisplayGroups display = groupVoicesForDisplay(EnglishDialect::uk, voices, {});

    // "gb2" was given first but is of basic quality, so it follows the premium "gb1".
    EXPECT_EQ(idsOf(display.primary), (QStringList{"gb1", "gb2"}));
    // American comes first here although its sort key places it after en-ZA. The rest follow their
    // keys, which leaves the unlisted en-NZ at the end.
    EXPECT_EQ(localesOf(display), (QStringList{"en-US", "en-AU", "en-IN", "en-IE", "en-scotland", "en-ZA", "en-NZ"}));
    EXPECT_EQ(idsOf(display.inDisplayOrder()), (QStringList{"gb1", "gb2", "us", "au", "in", "ie", "scot", "za", "nz"}));
}

TEST(GroupVoicesForDisplay, AnAmericanRolePutsBritishFirstAndMergesFallbackVoicesIntoTheirGroups)
{
    const QList<SystemVoice> voices{voice("au", "en-AU"), voice("gb", "en-GB"), voice("us", "en-US")};
    const QList<SystemVoice> fallback{voice("au-basic", "en-AU", VoiceQuality::basic), voice("us-fallback", "en-US"),
                                      voice("ca", "en-CA")};
    const VoiceDisplayGroups display = groupVoicesForDisplay(EnglishDialect::us, voices, fallback);

    // "us-fallback" does not join the primary list, which already has a voice of its own, and no
    // en-US group appears for it below either.
    EXPECT_EQ(idsOf(display.primary), QStringList{"us"});
    // British leads although en-AU has the lower sort key, and en-CA gets a group although only
    // the fallback list contains it.
    EXPECT_EQ(localesOf(display), (QStringList{"en-GB", "en-AU", "en-CA"}));
    // Outside the primary locale a fallback voice joins the regular ones, and the voice order then
    // puts premium "au" before "au-basic".
    EXPECT_EQ(idsOf(display.groups[1].second), (QStringList{"au", "au-basic"}));
}

TEST(GroupVoicesForDisplay, NoVoicesMakeNoGroups)
{
    const VoiceDisplayGroups display = groupVoicesForDisplay(EnglishDialect::us, {}, {});
    EXPECT_TRUE(display.primary.isEmpty());
    // Locales without voices are left out altogether; they do not show up as empty groups.
    EXPECT_TRUE(display.groups.isEmpty());
}

} // namespace
} // namespace kelmora::test
