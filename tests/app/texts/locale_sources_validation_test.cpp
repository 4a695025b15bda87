/*
 * Runs the app's translation sources through the checks from two sides: the compiled texts must
 * produce no fault at all, and deliberately damaged texts must produce exactly the faults listed
 * here, so a rule that stops reporting is noticed too. Compiled texts arrive as a LocaleUnderCheck
 * built from the locale's fallback chain, while damaged ones come from a fixture parsed as it is
 * or from a compiled source with a fixture's edits laid over it. A source keeps its parse problems
 * as issues, and translationFaults compares what did parse with English. Faults are gathered as
 * strings before they are asserted, so one run shows the whole list.
 */
#include "app/texts/app_localizations.h"
#include "app/texts/app_localizations_lookup.h"
#include "app/texts/compiled_locale_sources.h"
#include "tests/app/texts/locale_source_checks.h"
#include "tests/app/texts/stated_locale_forms.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <vector>

using namespace kelmora;
using namespace kelmora::test;

namespace {

// Every locale has all its texts, so a missing one fails; false only reports it (while a new locale is written).
constexpr bool missingTranslationsFail = true;

// Parses an .arb file from disk. Only the bare file name is handed to parse, because it becomes
// the prefix of each fault ("de.arb: ...") and the expected strings here carry no folder.
LocaleSource parseFile(const QString& path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one. After a failed open the parse still runs, on empty
    // bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return LocaleSource::parse(QFileInfo(path).fileName(), file.readAll());
}

// The locale's own sources; English, the last of the chain, is checked against separately.
LocaleUnderCheck compiledLocale(const QString& locale)
{
    // The struct holds plain pointers to the compiled sources and owns none of them.
    LocaleUnderCheck checked{locale, {}};
    for (const QString& code : textFallbackChain(locale)) {
        const LocaleSource* source = compiledLocaleSource(code);
        // A code without a compiled source is skipped. For pt_PT the chain pt_PT, pt, en leaves
        // the sources pt_PT and pt, in that order; for en the chain is en alone, which has to stay
        // or English would be checked with no source at all.
        if (source && (code != u"en" || locale == u"en"))
            checked.sources.push_back(source);
    }
    return checked;
}

// The order and length of these chains matter to the other tests: compiledLocale keeps the order,
// so a variant's own text comes before its base's, and the edited locales take a chain of three to
// mean that the base language is at index 1.
TEST(LocaleSources, VariantsFallBackToTheirBaseLanguageThenEnglish)
{
    EXPECT_EQ(textFallbackChain(QStringLiteral("pt_PT")), QStringList({"pt_PT", "pt", "en"}));
    EXPECT_EQ(textFallbackChain(QStringLiteral("zh_Hant")), QStringList({"zh_Hant", "zh", "en"}));
    EXPECT_EQ(textFallbackChain(QStringLiteral("de")), QStringList({"de", "en"}));
    EXPECT_EQ(textFallbackChain(QStringLiteral("en")), QStringList({"en"}));
}

// English as the yardstick of the other checks. The pointer is dereferenced directly, so an "en"
// source has to be compiled in.
const LocaleSource& english()
{
    return *compiledLocaleSource(QStringLiteral("en"));
}

// The codes in the spelling of Locale::toString(), such as zh_Hant, which is also the spelling of
// the file names and of the fallback chains. The list is built anew on each call.
QStringList supportedCodes()
{
    QStringList codes;
    for (const Locale& locale : supportedTextLocales())
        codes.append(locale.toString());
    return codes;
}

// Reads the folder on disk instead of the compiled sources, so that a file with a wrong name or an
// unsupported locale is reported even though no lookup by locale would ask for it.
TEST(LocaleSources, EverySourceParsesAndIsNamedForItsLocale)
{
    const QDir folder(QString::fromUtf16(compiledLocaleSourcesFolder));
    const QStringList files = folder.entryList(QDir::Files);
    // Guards the loop below: a wrong or missing folder gives an empty list, and the test would
    // then pass without having read a single file.
    EXPECT_TRUE(files.contains(QStringLiteral("en.arb")));
    QStringList faults;
    for (const QString& file : files) {
        // Cuts the four characters of ".arb" before the ending has been tested. "de.txt" therefore
        // gives "de" as well and is turned away by the endsWith check that follows.
        const QString locale = file.chopped(4);
        if (!file.endsWith(u".arb") || !supportedCodes().contains(locale)) {
            faults.append(file + QStringLiteral(": not named <supported locale>.arb"));
            // A misnamed file is not parsed, so it adds this one fault and no further ones about a
            // locale that could not be told from its name.
            continue;
        }
        const LocaleSource source = parseFile(folder.filePath(file));
        for (const LocaleSourceIssue& issue : source.issues())
            faults.append(issue.toString());
        // Catches a file that was copied from another locale and still declares the old one
        // inside.
        if (source.declaredLocale() != locale)
            faults.append(
                QStringLiteral("%1: @@locale is \"%2\", not \"%3\"").arg(file, source.declaredLocale(), locale));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Three things have to agree: the keys of en.arb, the members of AppLocalizations, and the split
// of those members into texts without arguments and messages with them.
TEST(LocaleSources, EnglishHasExactlyTheKeysOfTheInterface)
{
    // The two iterators must belong to one container, so this relies on keys() returning a
    // reference to the same list on both calls.
    const QSet<QString> written(english().keys().begin(), english().keys().end());
    const QSet<QString> members(AppLocalizations::keys().begin(), AppLocalizations::keys().end());
    // The set comparisons below would still pass if a key vanished from the interface and from
    // en.arb together. The fixed count makes that visible and has to be changed whenever a key is
    // added or removed.
    EXPECT_EQ(AppLocalizations::keys().size(), 286);
    // Each direction is subtracted on its own, so the failure message lists the surplus keys and
    // says which side they are on.
    EXPECT_EQ(written - members, QSet<QString>()) << "keys without a member";
    EXPECT_EQ(members - written, QSet<QString>()) << "members without an English text";
    // The next two loops tie the kind of a key to its English pattern: giving a plain text a
    // placeholder, or taking the last argument out of a message, fails here until the key moves to
    // the other list.
    for (const QString& key : AppLocalizations::textKeys())
        EXPECT_TRUE(english().pattern(key)->argumentUses().isEmpty()) << key.toStdString() << " takes no arguments";
    for (const QString& key : AppLocalizations::messageKeys())
        EXPECT_FALSE(english().pattern(key)->argumentUses().isEmpty()) << key.toStdString() << " takes arguments";
}

// The real texts must pass every rule. A base language is judged once for itself and again as part
// of its variant, by the variant's forms, so a fault that names pt.arb can come from checking
// pt_PT.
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
        // English is the end of every chain, so none of its keys can be missing; it is asserted
        // and left out of the report.
        if (locale == u"en") {
            EXPECT_TRUE(missing.isEmpty());
            continue;
        }
        // A locale without any text yet is written as "286 of 286 keys show English: all" instead
        // of spelling out each key.
        if (!missing.isEmpty())
            report.append(QStringLiteral("%1: %2 of %3 keys show English: %4")
                              .arg(locale)
                              .arg(missing.size())
                              .arg(AppLocalizations::keys().size())
                              .arg(missing.size() == AppLocalizations::keys().size()
                                       ? QStringLiteral("all")
                                       : missing.join(QStringLiteral(", "))));
    }
    // Printed apart from the assertion, so the list can still be read when missingTranslationsFail
    // is false and the test passes.
    if (!report.isEmpty())
        std::cout << "Texts not yet translated:\n" << report.join(u'\n').toStdString() << std::endl;
    if (missingTranslationsFail) {
        EXPECT_TRUE(report.isEmpty()) << report.join(u'\n').toStdString();
    }
}

// Checks the exact wording of the faults on a fixture made to break many rules at once. Changing a
// message in the parser or in translationFaults means changing it here as well.
TEST(LocaleSources, FaultsOfASourceNameFileKeyAndReason)
{
    const LocaleSource faulty = parseFile(QStringLiteral(KELMORA_FIXTURES_DIR "/texts/de.arb"));
    QStringList faults;
    for (const LocaleSourceIssue& issue : faulty.issues())
        faults.append(issue.toString());
    // Adds the rule faults to the parse issues collected above, as the expected list mixes both
    // kinds. The fixture is the only source, with no compiled German text behind it; keys it does
    // not have are no fault.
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
        "de.arb: welcomeHeadline: must not begin with \"<em>\"",
        "de.arb: welcomeHeadline: must not contain \"\\n\"",
        "de.arb: recordingHint: must hold {glyph} exactly once",
        "de.arb: appWordmark: must be \"KELMORA\"",
        "de.arb: commonSpeechRecognitionWithDialect: must keep \"English US\" for dialect=us",
        "de.arb: onboardingSpeechPromptPhrase: must be {phrase} between \u201e and \u201c alone",
        "de.arb: onboardingElapsedSeconds: must be {seconds} followed by \" s\"",
        "de.arb: tutorCardLastUsedBadge: must be in capitals",
        "de.arb: conversationModeName: must have the chat text as its other case",
        "de.arb: conversationCharacterCounter: lacks the plural form \"one\", which de uses",
    };
    // Looks up each expected fault by itself, so a failure names the one that is absent. The order
    // of the faults does not matter.
    for (const QString& fault : expected)
        EXPECT_TRUE(faults.contains(fault)) << "not reported: " << fault.toStdString() << "\nreported:\n"
                                            << faults.join(u'\n').toStdString();
    // The lookups above cannot see a surplus fault; the equal count rules that out.
    EXPECT_EQ(faults.size(), expected.size()) << faults.join(u'\n').toStdString();
    // Faults in single entries do not spoil the rest of the source: the declared locale can still
    // be read.
    EXPECT_EQ(faulty.declaredLocale(), QStringLiteral("de"));
}

// A locale's compiled source with the edits of tests/fixtures/texts/edits/<locale>.arb: a key
// there replaces the text, null removes the key. The real texts keep every stated form, so each
// fault comes from an edit.
LocaleSource editedSource(const QString& locale)
{
    using Json = nlohmann::ordered_json;
    // Starts from an empty document, so "@@locale" has to be written by hand before the texts are
    // copied in. ordered_json keeps keys in the order of insertion, and a replaced text stays in
    // its old place.
    Json document = Json::object();
    document["@@locale"] = locale.toStdString();
    // For a locale without a compiled source the document consists of "@@locale" and the edits
    // alone.
    if (const LocaleSource* compiled = compiledLocaleSource(locale)) {
        for (const QString& key : compiled->keys())
            document[key.toStdString()] = compiled->sourceText(key).toStdString();
    }
    QFile file(QStringLiteral(KELMORA_FIXTURES_DIR "/texts/edits/%1.arb").arg(locale));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // Throws on invalid JSON, and also on the empty text that an unopened file gives, so a missing
    // or broken edits file ends the test here instead of passing for a locale without edits.
    const Json edits = Json::parse(file.readAll().toStdString());
    // Erasing a key that is not there does nothing. Removing a key from a variant lets the text of
    // its base show through, which is how a pt_PT case can bring up a fault that names pt.arb.
    for (const auto& [key, text] : edits.items()) {
        if (text.is_null())
            document.erase(key);
        else
            document[key] = text;
    }
    // The edited document goes back through the ordinary parser as text. The byte view owns
    // nothing and takes its pointer and its length from the same string, so the dump is kept in a
    // variable.
    const std::string edited = document.dump();
    return LocaleSource::parse(locale + QStringLiteral(".arb"),
                               QByteArrayView(edited.data(), qsizetype(edited.size())));
}

// One parameter of the test below: a locale and the complete list of faults its edits must cause.
// The list may be in any order, because both sides are sorted before they are compared.
struct EditedLocale {
    // Names three things at once: the compiled source, the edits file and the generated test. It
    // may therefore hold only letters, digits and underscores, as gtest demands of test names.
    const char* locale;
    std::vector<const char*> faults;
};

class EditedLocaleSource : public ::testing::TestWithParam<EditedLocale> { };

// Expects the faults of an edited locale to be exactly those listed, with none missing and none
// extra. An edit that breaks several rules needs a line for each of them.
TEST_P(EditedLocaleSource, EachEditBreaksTheFormItsLocaleMustKeep)
{
    const QString locale = QString::fromLatin1(GetParam().locale);
    const LocaleSource edited = editedSource(locale);
    // The edits must parse without an issue, so that what follows comes from the rules alone.
    // gtest evaluates the streamed message only on failure, so first() is not called on an empty
    // list.
    ASSERT_TRUE(edited.issues().isEmpty()) << edited.issues().first().toString().toStdString();
    LocaleUnderCheck checked{locale, {&edited}};
    const QStringList chain = textFallbackChain(locale);
    // Only a variant has a chain of three, such as zh_Hant, zh, en. Its base is added as compiled,
    // without edits, so a zh.arb fault in the zh_Hant case means that the unedited zh text does
    // not suit zh_Hant.
    if (chain.size() == 3)
        checked.sources.push_back(compiledLocaleSource(chain[1]));
    QStringList faults = translationFaults(checked, english());
    QStringList expected;
    for (const char* fault : GetParam().faults)
        expected.append(QString::fromUtf8(fault));
    // Sorting makes the order in which the rules run irrelevant. Comparing the joined text also
    // counts repeated faults, and on a mismatch gtest can show the difference line by line.
    faults.sort();
    expected.sort();
    EXPECT_EQ(faults.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    LocaleSources, EditedLocaleSource,
    ::testing::Values(
        EditedLocale{
            "de",
            {
                "de.arb: conversationCharacterCounter: must end its other form with \" Zeichen\"",
                "de.arb: conversationCharacterCounter: must use one unit word in its one and other forms",
                "de.arb: conversationModePillName: must be \"Gedanken ordnen\" for mode=sortThoughts",
                "de.arb: gateHeading: must name one missing item for a count of 0, as for 1 (dialect=us)",
                "de.arb: onboardingSpeechBusyBody: must quote the text of commonRetry in „\u2026“",
                "de.arb: onboardingSpeechRecognizedQuoted: must quote {text} in „\u2026“ right after \": \" at its end",
                "de.arb: tutorNameBrittaRosenkvistHale: must not contain \"Rosenkvist\"",
                "de.arb: voiceGroupHeading: must show \"English Australia\" in its other case as its enAU case does",
                "de.arb: voiceQualityName: must be \"Premium\" for quality=premium",
                "de.arb: welcomeHeadline: must not contain \"\\n\"",
            }},
        EditedLocale{
            "fr",
            {
                "fr.arb: conversationSpeechConflictError: must quote the text of commonRetry in «\u00a0\u2026\u00a0»",
                "fr.arb: conversationTopicExpandAccessibility: must be \"Sujet\u00a0: {topic}. Réduire le sujet\" for "
                "topic={topic}, state=open",
                "fr.arb: conversationVariantNote: must be \"Désormais\u00a0: {variant}\"",
                "fr.arb: conversationVariantNote: must have a no-break space before every colon",
                "fr.arb: onboardingSpeechRecognizedQuoted: must have a no-break space before every colon",
                "fr.arb: onboardingSpeechRecognizedQuoted: must quote {text} in «\u00a0\u2026\u00a0» right after "
                "\"\u00a0: \" at its end",
                "fr.arb: voiceQualityName: must be \"De qualité\" for quality=premium",
                "fr.arb: voiceQualityName: must be \"Premium\" for quality=enhanced",
            }},
        EditedLocale{
            "ja",
            {
                "ja.arb: conversationModePillName: must be the text of conversationModeName for mode=vent",
                "ja.arb: conversationTopicExpandAccessibility: must be \"話題：{topic}。話題を折りたたむ\" for "
                "topic={topic}, state=open",
                "ja.arb: conversationTopicExpandAccessibility: must join its parts with the full-width \"：\" and "
                "\"。\" and no spaces for topic={topic}, state=open",
                "ja.arb: conversationTopicExpandAccessibility: must keep \"：\" for topic={topic}, state=open",
                "ja.arb: conversationVoicePillAccessibility: must be \"{voice}、音声の品質：{quality}\"",
                "ja.arb: onboardingMicrophoneEyebrow: must be the text of stepperMicrophone",
                "ja.arb: onboardingSpeechRecognizedQuoted: must quote {text} in 「\u2026」 right after \"：\" at its "
                "end",
                "ja.arb: profileAnswerPlaceholder: must keep \"My name is Haruto\"",
                "ja.arb: profileLevelLegendBeginner: must begin with \"{level}：\"",
                "ja.arb: speechMismatchRetryAction: must differ from the text of commonRetry",
                "ja.arb: voiceDownloadCalloutTitleCollapsed: must be the text of voiceDownloadCalloutTitleExpanded",
            }},
        EditedLocale{"zh",
                     {
                         "zh.arb: conversationModeChangeAccessibility: must join its parts with the full-width \"：\" "
                         "and \"。\" and no spaces for mode={mode}, state=known",
                         "zh.arb: conversationModeChangeAccessibility: must keep \"。\" for mode={mode}, state=known",
                         "zh.arb: conversationVariantNote: must be \"从现在起：{variant}\"",
                         "zh.arb: tutorCardContinueAccessibility: must be \"{tutor}，继续对话\"",
                         "zh.arb: welcomeHeadline: must begin with \"<em>\"",
                     }},
        EditedLocale{"zh_Hant",
                     {
                         "zh.arb: onboardingMicrophoneBusyBody: must quote the text of commonRetry in 「\u2026」",
                         "zh_Hant.arb: conversationVoicePillAccessibility: must be \"{voice}，語音品質：{quality}\"",
                         "zh_Hant.arb: onboardingElapsedSeconds: must be left to zh, whose text zh_Hant shows",
                         "zh_Hant.arb: onboardingElapsedSeconds: repeats the text of zh; leave the key to it",
                         "zh_Hant.arb: onboardingMicrophoneBusyBody: must have a text of its own, not that of zh",
                     }},
        EditedLocale{"ko",
                     {
                         "ko.arb: conversationCharacterCounter: must end its other form with \"자\"",
                         "ko.arb: profileAnswerPlaceholder: must quote \"My name is\" and a first name in “\u2026”",
                     }},
        EditedLocale{
            "th",
            {
                "th.arb: conversationCharacterCounter: must write its other form as \"{count} / {max}\" and the unit",
                "th.arb: conversationTopicExpandAccessibility: must be \"หัวข้อ: {topic} ยุบหัวข้อ\" for topic={topic}, "
                "state=open",
                "th.arb: conversationTopicExpandAccessibility: must not contain \". \" for topic={topic}, state=open",
                "th.arb: voiceDownloadCalloutTitleCollapsed: must be the text of voiceDownloadCalloutTitleExpanded",
            }},
        EditedLocale{
            "hi",
            {
                "hi.arb: conversationModePillName: must be \"मन की बात कहनी है\" for mode=vent",
                "hi.arb: conversationModePillName: must end with है or हैं for mode=vent",
                "hi.arb: conversationTopicExpandAccessibility: must keep \"। \" for topic={topic}, state=open",
                "hi.arb: conversationTopicExpandAccessibility: must not contain \". \" for topic={topic}, state=open",
                "hi.arb: onboardingMicrophoneEyebrow: must be the text of stepperMicrophone",
                "hi.arb: welcomeHeadline: must begin with \"<em>\"",
            }},
        EditedLocale{"tr",
                     {
                         "tr.arb: voiceGroupHeading: must begin with \"{group}\" for group={group}",
                         "tr.arb: welcomeHeadline: must begin with \"<em>\"",
                     }},
        EditedLocale{"el",
                     {
                         "el.arb: conversationModeLead: must be \"θέλω να\" for state=known",
                         "el.arb: conversationModeName: must begin with \"Να \" for mode=learn",
                         "el.arb: conversationModePillName: must leave out the particle Να (the lead ends with it) for "
                         "mode=vent",
                     }},
        EditedLocale{"cs",
                     {
                         "cs.arb: conversationCharacterCounter: must end its few form with \" znaky\"",
                         "cs.arb: profileAnswerPlaceholder: must keep \"My name is Jakub\"",
                         "cs.arb: speechMismatchRetryAction: must differ from the text of commonRetry",
                     }},
        EditedLocale{"nl",
                     {
                         "nl.arb: conversationCharacterCounter: must use the singular unit word in its one form and "
                         "the plural in other",
                         "nl.arb: voiceGroupHeading: must end with \"{group}\" for group={group}",
                     }},
        EditedLocale{
            "pl",
            {
                "pl.arb: conversationCharacterCounter: must end its many form with \" znaków\"",
                "pl.arb: dailyLowTimeAnnouncement: must be \"Zostało mniej niż \", the number, a space, the plural of "
                "the word alone and \" rozmowy na dziś.\"",
                "pl.arb: gateHeading: must leave out the few and many forms",
                "pl.arb: onboardingDictationAddBody: must keep \"English (United States)\" for dialect=us",
                "pl.arb: onboardingDictationAddTitle: must keep \"English (United States)\" for dialect=us",
                "pl.arb: onboardingSpeechPromptPhrase: must be {phrase} between \" and \" alone",
                "pl.arb: onboardingSpeechRecognizedQuoted: must quote {text} in „\u2026” right after \": \" at its end",
                "pl.arb: speechMismatchRetryAction: must differ from the text of commonRetry",
                "pl.arb: welcomeHeadline: must keep \"\\n<em>\"",
            }},
        EditedLocale{"pt_PT",
                     {
                         "pt.arb: onboardingSpeechPromptPhrase: must be {phrase} between « and » alone",
                         "pt_PT.arb: conversationCharacterCounter: must end its one form with \" carácter\"",
                         "pt_PT.arb: conversationCharacterCounter: repeats the text of pt; leave the key to it",
                         "pt_PT.arb: onboardingMicrophoneIntroTitle: repeats the text of pt; leave the key to it",
                         "pt_PT.arb: onboardingSpeechPromptPhrase: must have a text of its own, not that of pt",
                         "pt_PT.arb: profileAnswerPlaceholder: must keep \"My name is João\"",
                         "pt_PT.arb: translationHeading: must be left to pt, whose text pt_PT shows",
                     }}),
    [](const ::testing::TestParamInfo<EditedLocale>& info) { return std::string(info.param.locale); });

// Guards the tables of stated forms themselves. A rule for a mistyped or removed key would have no
// text to apply to, so its silence would look like a pass.
TEST(LocaleSources, StatedFormsNameKeysOfTheAppAndCoverEveryLocale)
{
    for (const QString& key : keysOfStatedForms())
        EXPECT_TRUE(english().contains(key)) << key.toStdString();
    for (const QString& locale : supportedCodes()) {
        // A newly supported locale needs an entry for its quotation marks and its seconds unit
        // before this passes. Only the opening mark is tested.
        EXPECT_FALSE(quotationMarks(locale).open.isEmpty()) << locale.toStdString();
        EXPECT_FALSE(secondsUnit(locale).isEmpty()) << locale.toStdString();
    }
}

TEST(LocaleSources, BrokenJsonIsOneFaultOfTheFile)
{
    // The comma before the closing brace is what makes this invalid JSON.
    const LocaleSource source = LocaleSource::parse(QStringLiteral("cs.arb"), "{\"commonBack\": \"Zpět\",}");
    ASSERT_EQ(source.issues().size(), 1);
    // Only the beginning is compared, which leaves the parser's description of the error free to
    // change.
    EXPECT_TRUE(source.issues().first().toString().startsWith(u"cs.arb: not valid JSON: "))
        << source.issues().first().toString().toStdString();
    // A file that cannot be read as JSON yields no keys, not even those before the error.
    EXPECT_TRUE(source.keys().isEmpty());
    // An empty array is valid JSON, so it gets past the syntax check and fails on the type of the
    // top level.
    EXPECT_EQ(LocaleSource::parse(QStringLiteral("cs.arb"), "[]").issues().first().toString(),
              QStringLiteral("cs.arb: must be a JSON object"));
    // The byte 0xFF cannot occur in UTF-8. It sits inside an otherwise correct document, so the
    // encoding is the only thing to fault.
    EXPECT_EQ(LocaleSource::parse(QStringLiteral("cs.arb"), "{\"a\": \"\xff\"}").issues().size(), 1) << "not UTF-8";
}

} // namespace
