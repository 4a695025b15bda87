#include "app/speech/voices/known_better_voices.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora {
namespace {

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

QStringList localesOf(const VoiceDownloadGroup& download)
{
    QStringList locales;
    for (const auto& [locale, rows] : download.groups)
        locales.append(locale);
    return locales;
}

const VoiceDownloadRow* rowNamed(const VoiceDownloadGroup& download, const QString& name)
{
    for (const VoiceDownloadRow& row : download.primary) {
        if (row.voice.name == name)
            return &row;
    }
    return nullptr;
}

TEST(KnownBetterVoices, TheTableHoldsTwentySixVoices)
{
    EXPECT_EQ(knownBetterVoices().size(), 26);
}

TEST(VoicesToDownload, WithNothingInstalledAnAmericanFemaleRoleGetsEveryKnownVoice)
{
    const VoiceDownloadGroup download = voicesToDownload(EnglishDialect::us, TutorVoiceGender::female, {});
    EXPECT_EQ(namesOf(download.primary),
              (QStringList{"Allison", "Ava", "Joelle", "Noelle", "Samantha", "Susan", "Zoe"}));
    for (const VoiceDownloadRow& row : download.primary)
        EXPECT_EQ(row.missingQualities, (QList<VoiceQuality>{VoiceQuality::premium, VoiceQuality::enhanced}));
    // By the locale sort key, which puts en-scotland before en-ZA.
    EXPECT_EQ(localesOf(download), (QStringList{"en-GB", "en-AU", "en-IN", "en-IE", "en-scotland", "en-ZA"}));
    EXPECT_FALSE(download.isEmpty());
}

TEST(VoicesToDownload, AMaleBritishRoleHasNoGroupsWithoutMaleVoices)
{
    const VoiceDownloadGroup download = voicesToDownload(EnglishDialect::uk, TutorVoiceGender::male, {});
    EXPECT_EQ(namesOf(download.primary), (QStringList{"Daniel", "Jamie", "Oliver"}));
    EXPECT_EQ(localesOf(download), (QStringList{"en-US", "en-AU", "en-IN"}));
    EXPECT_EQ(download.primary[0].id(), QStringLiteral("voice-download-option-en-gb-m-daniel"));
}

TEST(VoicesToDownload, InstalledQualitiesOfTheSameVoiceAreNotOffered)
{
    const QList<SystemVoice> voices{
        installed("Ava (Premium)", "en-US", TutorVoiceGender::female, VoiceQuality::premium),
        installed("Zoe (Enhanced)", "en-US", TutorVoiceGender::female, VoiceQuality::enhanced),
        installed("Zoe", "en-US", TutorVoiceGender::female, VoiceQuality::premium),
        installed("Susan", "en-GB", TutorVoiceGender::female, VoiceQuality::premium),
        installed("Joelle", "en-US", TutorVoiceGender::male, VoiceQuality::premium),
        installed("Noelle", "en-US", TutorVoiceGender::female, VoiceQuality::basic)};
    const VoiceDownloadGroup download = voicesToDownload(EnglishDialect::us, TutorVoiceGender::female, voices);

    ASSERT_TRUE(rowNamed(download, QStringLiteral("Ava")));
    EXPECT_EQ(rowNamed(download, QStringLiteral("Ava"))->missingQualities, QList<VoiceQuality>{VoiceQuality::enhanced});
    EXPECT_FALSE(rowNamed(download, QStringLiteral("Zoe")));
    for (const char* untouched : {"Susan", "Joelle", "Noelle"}) {
        ASSERT_TRUE(rowNamed(download, QString::fromUtf8(untouched))) << untouched;
        EXPECT_EQ(rowNamed(download, QString::fromUtf8(untouched))->missingQualities.size(), 2) << untouched;
    }
    EXPECT_EQ(download.primary[1].id(), QStringLiteral("voice-download-option-en-us-f-ava"));
}

TEST(VoicesToDownload, EveryKnownVoiceInstalledInBothQualitiesLeavesNothing)
{
    QList<SystemVoice> voices;
    for (const KnownBetterVoice& known : knownBetterVoices()) {
        if (known.gender != TutorVoiceGender::male)
            continue;
        for (const VoiceQuality quality : {VoiceQuality::premium, VoiceQuality::enhanced})
            voices.append(
                SystemVoice{known.name + memberName(quality), known.name, known.locale, known.gender, quality});
    }
    EXPECT_TRUE(voicesToDownload(EnglishDialect::us, TutorVoiceGender::male, voices).isEmpty());
    EXPECT_FALSE(voicesToDownload(EnglishDialect::us, TutorVoiceGender::female, voices).isEmpty());
}

} // namespace
} // namespace kelmora
