/*
 * Checks the table of better voices that can be installed and the suggestions made from it. The
 * suggestion function takes a dialect, a gender and the installed voices, leaves out the table
 * voices that are already there and splits the rest into a primary list and groups by locale. The
 * helpers flatten these results into lists of strings, so that a whole expected result fits on one
 * line of the case table.
 */
#include "app/speech/voices/known_better_voices.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The id is built from the name, as in "id.Sally"; the cases vary the name, locale, gender and
// quality instead.
SystemVoice installed(const char* name, const char* locale, TutorVoiceGender gender, VoiceQuality quality)
{
    return SystemVoice{QStringLiteral("id.") + QString::fromUtf8(name), QString::fromUtf8(name),
                       QString::fromUtf8(locale), gender, quality};
}

QStringList namesOf(const QList<VoiceDownloadRow>& rows)
{
    QStringList names;
    for (const VoiceDownloadRow& row : rows)
        names.append(row.voice.name);
    return names;
}

// Searches only the primary rows and gives null when the name is missing. The pointer leads into
// the group passed in, so it is valid only while that group exists and its rows stay unchanged.
const VoiceDownloadRow* rowNamed(const VoiceDownloadGroup& download, const QString& name)
{
    for (const VoiceDownloadRow& row : download.primary) {
        if (row.voice.name == name)
            return &row;
    }
    return nullptr;
}

TEST(KnownBetterVoices, TheTableHoldsTheFliteVoicesWithTheirPackage)
{
    QStringList rows;
    for (const KnownBetterVoice& known : knownBetterVoices()) {
        // Each entry becomes one string, such as "Sally en-US female libflite1", so a single
        // comparison covers the fields, the number of entries and their order.
        rows.append(
            QStringLiteral("%1 %2 %3 %4").arg(known.name, known.locale, memberName(known.gender), known.package));
        EXPECT_EQ(known.qualities, QList<VoiceQuality>{VoiceQuality::enhanced}) << known.name.toStdString();
    }
    EXPECT_EQ(rows,
              (QStringList{"Sally en-US female libflite1", "Richard en-US male libflite1",
                           "Alan en-scotland male libflite1"}));
}

// Installed copies of the three table voices that match in name, locale, gender and quality, so
// each one removes its voice from the suggestions.
const SystemVoice sally = installed("Sally", "en-US", TutorVoiceGender::female, VoiceQuality::enhanced);
const SystemVoice richard = installed("Richard", "en-US", TutorVoiceGender::male, VoiceQuality::enhanced);
const SystemVoice alan = installed("Alan", "en-scotland", TutorVoiceGender::male, VoiceQuality::enhanced);

// One call of the suggestion function with its expected result. The name becomes part of the
// test's name, where GoogleTest accepts only letters, digits and underscores.
struct DownloadCase {
    const char* name;
    EnglishDialect dialect;
    TutorVoiceGender gender;
    QList<SystemVoice> installed;
    QStringList primary;
    // Each other group as its locale and the names of its rows.
    QStringList others;
};

// Writes each group as its locale, a colon and its names joined by commas, for example
// "en-US:Richard". The order of the groups is kept and so is part of the comparison.
QStringList othersOf(const VoiceDownloadGroup& download)
{
    QStringList others;
    for (const auto& [locale, rows] : download.groups)
        others.append(locale + u':' + namesOf(rows).join(u','));
    return others;
}

class VoicesToDownloadTable : public ::testing::TestWithParam<DownloadCase> { };

TEST_P(VoicesToDownloadTable, SuggestsTheTableVoicesThatAreMissing)
{
    const DownloadCase& c = GetParam();
    const VoiceDownloadGroup download = voicesToDownload(c.dialect, c.gender, c.installed);
    EXPECT_EQ(namesOf(download.primary), c.primary);
    EXPECT_EQ(othersOf(download), c.others);
    // The result counts as empty only if both parts are: a British female role has no primary row
    // but still gets Sally in a group.
    EXPECT_EQ(download.isEmpty(), c.primary.isEmpty() && c.others.isEmpty());
}

using enum EnglishDialect;
using enum TutorVoiceGender;
// The table has no en-GB voice, so a British role gets an empty primary list, and Alan, listed
// under en-scotland, lands in a group even there. An American female role has no groups because
// Sally is the only female voice. The last case is the exception to exact names: an installed
// "Sally (Enhanced)" of enhanced quality counts as Sally, so nothing is suggested.
INSTANTIATE_TEST_SUITE_P(
    VoicesToDownload, VoicesToDownloadTable,
    ::testing::Values(DownloadCase{"nothing_installed_us_female", us, female, {}, {"Sally"}, {}},
                      DownloadCase{
                          "nothing_installed_uk_male", uk, male, {}, {}, {"en-US:Richard", "en-scotland:Alan"}},
                      DownloadCase{"nothing_installed_us_male", us, male, {}, {"Richard"}, {"en-scotland:Alan"}},
                      DownloadCase{"nothing_to_add_for_a_british_female", uk, female, {}, {}, {"en-US:Sally"}},
                      DownloadCase{"all_installed_female", us, female, {sally}, {}, {}},
                      DownloadCase{"all_installed_male", uk, male, {richard, alan}, {}, {}},
                      DownloadCase{"one_missing", uk, male, {richard}, {}, {"en-scotland:Alan"}},
                      // Only the same name, locale, gender and quality counts as installed.
                      DownloadCase{"basic_of_the_same_name",
                                   us,
                                   female,
                                   {installed("Sally", "en-US", female, VoiceQuality::basic)},
                                   {"Sally"},
                                   {}},
                      DownloadCase{"same_name_other_locale",
                                   us,
                                   male,
                                   {installed("Alan", "en-GB", male, VoiceQuality::enhanced)},
                                   {"Richard"},
                                   {"en-scotland:Alan"}},
                      DownloadCase{"same_name_other_gender",
                                   us,
                                   female,
                                   {installed("Sally", "en-US", male, VoiceQuality::enhanced)},
                                   {"Sally"},
                                   {}},
                      DownloadCase{"name_with_its_quality_suffix",
                                   us,
                                   female,
                                   {installed("Sally (Enhanced)", "en-US", female, VoiceQuality::enhanced)},
                                   {},
                                   {}}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

TEST(VoicesToDownload, ARowNamesItsMissingQualityAndItsElement)
{
    const VoiceDownloadGroup download = voicesToDownload(EnglishDialect::us, TutorVoiceGender::female, {});
    // Stops the test if the row is missing; the lines below dereference the pointer and read the
    // first primary row without checking again.
    ASSERT_TRUE(rowNamed(download, QStringLiteral("Sally")));
    EXPECT_EQ(rowNamed(download, QStringLiteral("Sally"))->missingQualities,
              QList<VoiceQuality>{VoiceQuality::enhanced});
    // The element id is built in lower case from the locale, a letter for the gender and the name:
    // en-US, female and Sally give "en-us-f-sally".
    EXPECT_EQ(download.primary[0].id(), QStringLiteral("voice-download-option-en-us-f-sally"));
    EXPECT_EQ(download.primary[0].voice.package, QStringLiteral("libflite1"));
}

} // namespace
} // namespace kelmora::test
