#include "app/texts/app_localizations.h"
#include "app/texts/app_localizations_lookup.h"
#include "app/texts/compiled_locale_sources.h"

#include "tests/app/texts/locale_source_checks.h"
#include "tests/app/texts/qstring_printer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

using namespace kelmora;
using namespace kelmora::testing;

namespace {

// Set to true once every locale has all its texts: a missing text then fails instead of being reported.
constexpr bool missingTranslationsFail = false;

LocaleSource parseFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return LocaleSource::parse(QFileInfo(path).fileName(), file.readAll());
}

// The locale's own sources; English, the last of the chain, is checked against separately.
LocaleUnderCheck compiledLocale(const QString& locale)
{
    LocaleUnderCheck checked{locale, {}};
    for (const QString& code : textFallbackChain(locale)) {
        const LocaleSource* source = compiledLocaleSource(code);
        if (source && (code != u"en" || locale == u"en"))
            checked.sources.push_back(source);
    }
    return checked;
}

TEST(LocaleSources, VariantsFallBackToTheirBaseLanguageThenEnglish)
{
    EXPECT_EQ(textFallbackChain(QStringLiteral("pt_PT")), QStringList({"pt_PT", "pt", "en"}));
    EXPECT_EQ(textFallbackChain(QStringLiteral("zh_Hant")), QStringList({"zh_Hant", "zh", "en"}));
    EXPECT_EQ(textFallbackChain(QStringLiteral("de")), QStringList({"de", "en"}));
    EXPECT_EQ(textFallbackChain(QStringLiteral("en")), QStringList({"en"}));
}

const LocaleSource& english()
{
    return *compiledLocaleSource(QStringLiteral("en"));
}

QStringList supportedCodes()
{
    QStringList codes;
    for (const Locale& locale : supportedTextLocales())
        codes.append(locale.toString());
    return codes;
}

TEST(LocaleSources, EverySourceParsesAndIsNamedForItsLocale)
{
    const QDir folder(QString::fromUtf16(compiledLocaleSourcesFolder));
    const QStringList files = folder.entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("en.arb")));
    QStringList faults;
    for (const QString& file : files) {
        const QString locale = file.chopped(4);
        if (!file.endsWith(u".arb") || !supportedCodes().contains(locale)) {
            faults.append(file + QStringLiteral(": not named <supported locale>.arb"));
            continue;
        }
        const LocaleSource source = parseFile(folder.filePath(file));
        for (const LocaleSourceIssue& issue : source.issues())
            faults.append(issue.toString());
        if (source.declaredLocale() != locale)
            faults.append(QStringLiteral("%1: @@locale is \"%2\", not \"%3\"").arg(file, source.declaredLocale(), locale));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(LocaleSources, EnglishHasExactlyTheKeysOfTheInterface)
{
    const QSet<QString> written(english().keys().begin(), english().keys().end());
    const QSet<QString> members(AppLocalizations::keys().begin(), AppLocalizations::keys().end());
    EXPECT_EQ(AppLocalizations::keys().size(), 284);
    EXPECT_EQ(written - members, QSet<QString>()) << "keys without a member";
    EXPECT_EQ(members - written, QSet<QString>()) << "members without an English text";
    for (const QString& key : AppLocalizations::textKeys())
        EXPECT_TRUE(english().pattern(key)->argumentUses().isEmpty()) << key.toStdString() << " takes no arguments";
    for (const QString& key : AppLocalizations::messageKeys())
        EXPECT_FALSE(english().pattern(key)->argumentUses().isEmpty()) << key.toStdString() << " takes arguments";
}

TEST(LocaleSources, TranslationsFollowEnglishAndTheStatedForms)
{
    QStringList faults;
    for (const QString& locale : supportedCodes())
        faults += translationFaults(compiledLocale(locale), english());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(LocaleSources, MissingTranslationsAreReported)
{
    QStringList report;
    for (const QString& locale : supportedCodes()) {
        const QStringList missing = keysFallingBackToEnglish(compiledLocale(locale));
        if (locale == u"en") {
            EXPECT_TRUE(missing.isEmpty());
            continue;
        }
        if (!missing.isEmpty())
            report.append(QStringLiteral("%1: %2 of %3 keys show English: %4")
                              .arg(locale)
                              .arg(missing.size())
                              .arg(AppLocalizations::keys().size())
                              .arg(missing.size() == AppLocalizations::keys().size() ? QStringLiteral("all") : missing.join(QStringLiteral(", "))));
    }
    if (!report.isEmpty())
        std::cout << "Texts not yet translated:\n" << report.join(u'\n').toStdString() << std::endl;
    if (missingTranslationsFail) {
        EXPECT_TRUE(report.isEmpty());
    }
}

TEST(LocaleSources, FaultsOfASourceNameFileKeyAndReason)
{
    const LocaleSource faulty = parseFile(QStringLiteral(KELMORA_FIXTURES_DIR "/texts/de.arb"));
    QStringList faults;
    for (const LocaleSourceIssue& issue : faulty.issues())
        faults.append(issue.toString());
    faults += translationFaults(LocaleUnderCheck{QStringLiteral("de"), {&faulty}}, english());
    const QStringList expected{
        "de.arb: commonCancel: given more than once",
        "de.arb: commonRetry: must be a text",
        "de.arb: gateStayAction: unclosed \"{\" opened at character 0",
        "de.arb: commonBak: is not a key of the app",
        "de.arb: startupFailure: uses the arguments {fehler}, English uses {error}",
        "de.arb: gateBody: must have the select cases of English (dialect: other, us)",
        "de.arb: audioLevelMeterAccessibility: has the plural form \"few\", which de does not use",
        "de.arb: dailyLowTimeAnnouncement: has plurals on {}, English on {minutes}",
        "de.arb: welcomeHeadline: must hold exactly one <em>\u2026</em> pair",
        "de.arb: recordingHint: must hold {glyph} exactly once",
        "de.arb: appWordmark: must be \"KELMORA\"",
        "de.arb: commonSpeechRecognitionWithDialect: must keep \"English US\" for us",
        "de.arb: onboardingSpeechPromptPhrase: must be {phrase} between \u201e and \u201c alone",
        "de.arb: onboardingElapsedSeconds: must be {seconds} followed by \" s\"",
        "de.arb: tutorCardLastUsedBadge: must be in capitals",
        "de.arb: conversationModeName: must have the chat text as its other case",
        "de.arb: conversationCharacterCounter: lacks the plural form \"one\", which de uses",
    };
    for (const QString& fault : expected)
        EXPECT_TRUE(faults.contains(fault)) << "not reported: " << fault.toStdString() << "\nreported:\n" << faults.join(u'\n').toStdString();
    EXPECT_EQ(faults.size(), expected.size()) << faults.join(u'\n').toStdString();
    EXPECT_EQ(faulty.declaredLocale(), QStringLiteral("de"));
}

TEST(LocaleSources, BrokenJsonIsOneFaultOfTheFile)
{
    const LocaleSource source = LocaleSource::parse(QStringLiteral("cs.arb"), "{\"commonBack\": \"Zpět\",}");
    ASSERT_EQ(source.issues().size(), 1);
    EXPECT_TRUE(source.issues().first().toString().startsWith(u"cs.arb: not valid JSON: ")) << source.issues().first().toString().toStdString();
    EXPECT_TRUE(source.keys().isEmpty());
    EXPECT_EQ(LocaleSource::parse(QStringLiteral("cs.arb"), "[]").issues().first().toString(), QStringLiteral("cs.arb: must be a JSON object"));
    EXPECT_EQ(LocaleSource::parse(QStringLiteral("cs.arb"), "{\"a\": \"\xff\"}").issues().size(), 1) << "not UTF-8";
}

} // namespace
