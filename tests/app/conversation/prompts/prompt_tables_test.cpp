/*
 * Checks the authored prompt tables themselves, and how they are parsed, validated and installed.
 * Most tests read the raw JSON from the app's resources, pass it to PromptTables::parse() with the
 * tutor ids from the catalog, and compare rows or counts with literals. The fault cases change one
 * table in a fresh copy of the sources and compare the start of the FormatError message. The last
 * two tests work on the installed tables that promptTables() returns, which are shared by the
 * whole process, and cover what happens to them during a load and after a failed one.
 */
#include "app/conversation/prompts/prompt_tables.h"
#include "app/conversation/prompts/prompt_tables_loader.h"
#include "app/texts/tutor_catalog.h"
#include "base/file_error.h"
#include "base/json.h"
#include "tests/support/prompt_tables_loaded.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using json::Json;

PromptTables::Sources appSources()
{
    PromptTables::Sources sources;
    for (const QString& name : PromptTables::fileNames()) {
        QFile file(u":/assets/prompts/"_s + name);
        // An expectation, because gtest's ASSERT macros cannot be used in a function that returns
        // a value. After a failed open readAll() gives empty bytes, so the trace above the later
        // parse error is the file name reported here.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        sources.insert(name, file.readAll());
    }
    return sources;
}

// The ids tell parse() which tutors need rows: with "tamsara" taken out of the style reminders it
// reports that the table has no row for tamsara.
QStringList catalogIds()
{
    loadAppPromptTables();
    QStringList ids;
    for (const Tutor& tutor : tutorCatalog())
        ids.append(tutor.id);
    return ids;
}

// The app's sources with one table edited.
PromptTables::Sources edited(const QString& file, const std::function<void(Json&)>& edit)
{
    PromptTables::Sources sources = appSources();
    // Sources are read anew for each call, so one edit cannot leak into the next case. Decoding
    // and encoding again keeps the file valid JSON, which means that parse() fails over the
    // content and not the syntax.
    Json table = json::decode(sources.value(file));
    edit(table);
    sources.insert(file, json::encode(table));
    return sources;
}

// Turns the outcome into text for comparison. If parsing succeeds, the returned "(no failure)"
// matches none of the expected messages, so an edit that is wrongly accepted fails its case. Only
// FormatError is caught; another exception fails the test by itself.
QString parseFailure(const PromptTables::Sources& sources)
{
    try {
        PromptTables::parse(sources, catalogIds());
    } catch (const FormatError& error) {
        return error.message();
    }
    return u"(no failure)"_s;
}

TEST(PromptTablesTest, EveryAuthoredRowHasItsPlaceholdersAndRequiredLines)
{
    // Parsing without an exception is already half the test, since parse() checks placeholders,
    // required lines and missing rows. The counts then have to be updated along with the tables:
    // 12 for those keyed by tutor, 31 for the correction and detector rows.
    const PromptTables tables = PromptTables::parse(appSources(), catalogIds());
    EXPECT_EQ(tables.personaPrompts.size(), 12);
    EXPECT_EQ(tables.archetypeReminders.size(), 12);
    EXPECT_EQ(tables.styleReminders.size(), 12);
    EXPECT_EQ(tables.correctionTexts.size(), 31);
    EXPECT_EQ(tables.dialectDetectorRows.size(), 31);
    // Two rows fewer than the other language tables, yet a gap is not simply tolerated: removing
    // vi makes parse() fail in the fault cases below.
    EXPECT_EQ(tables.transcriptRepairAccents.size(), 29);
    // Compares the keys as a list, so the order of the goals counts too.
    EXPECT_EQ(tables.goalDescriptions.keys(),
              (QStringList{u"vent"_s, u"learn"_s, u"sort_thoughts"_s, u"decide"_s, u"chat"_s}));
}

TEST(PromptTablesTest, PersonaPromptsAreDistinctBeyondTheSharedParts)
{
    const PromptTables tables = PromptTables::parse(appSources(), catalogIds());
    QSet<QString> firstParagraphs;
    QSet<QString> styles;
    for (const auto& [id, prompt] : tables.personaPrompts) {
        // Sections are numbered from zero, so this takes the third paragraph of the prompt. A set
        // drops duplicates: if two tutors shared that paragraph, it would hold 11 entries instead
        // of 12.
        firstParagraphs.insert(prompt.section(u"\n\n"_s, 2, 2));
        styles.insert(tables.styleReminders.value(id));
    }
    EXPECT_EQ(firstParagraphs.size(), 12);
    EXPECT_EQ(styles.size(), 12);
}

TEST(PromptTablesTest, PersonaPromptsAreAboutThirtySevenToFortyOneThousandCharacters)
{
    const PromptTables tables = PromptTables::parse(appSources(), catalogIds());
    for (const auto& [id, prompt] : tables.personaPrompts) {
        // Measures the authored template in UTF-16 units, with its placeholders still unfilled;
        // the prompt built for a learner has a different length.
        EXPECT_GE(prompt.size(), 37'000) << id.toStdString();
        EXPECT_LE(prompt.size(), 41'000) << id.toStdString();
    }
}

TEST(PromptTablesTest, GivenRowsAreKeptWordForWord)
{
    const PromptTables tables = PromptTables::parse(appSources(), catalogIds());

    // The rows are compared in their authored form, with slots such as <A>, <B> and <reason> still
    // open. Filling them is left to the code that builds the prompt.
    const CorrectionTextsRow& english = tables.correctionTexts.value(u"en"_s);
    EXPECT_EQ(english.adult, u"an English-speaking adult"_s);
    // In each pair the literal translation comes first and the natural English second.
    EXPECT_EQ(english.calques,
              (QList<std::pair<QString, QString>>{{u"made a party"_s, u"had a party"_s},
                                                  {u"get some friends"_s, u"make some friends"_s},
                                                  {u"said several examples"_s, u"gave several examples"_s}}));
    EXPECT_EQ(english.cities, std::pair(u"Manchester"_s, u"Bristol"_s));
    EXPECT_EQ(
        english.examples,
        (QStringList{
            u"Instead of 'he say me', we say 'told me' because after 'say' we can't put the person without 'to'."_s,
            u"Instead of 'that times', we say 'those times' because 'times' is plural."_s,
            u"Instead of 'informations', we say 'information' because it is an uncountable noun."_s,
            u"Instead of 'discussed about', we say 'discussed' because we don't use 'about' after 'discuss'."_s,
        }));
    EXPECT_EQ(english.grammarTemplate, u"Instead of '<A>', we say '<B>' because <reason>."_s);
    EXPECT_EQ(english.naturalExample, std::pair(u"made a party"_s, u"had a party"_s));
    EXPECT_EQ(english.naturalTemplate, u"'<A>' is understandable, but in English we usually say '<B>', <why>."_s);
    // The three parts belong together: both entries quote words from the message, and the
    // corrected text replaces the entry marked 1. Here "made a party" becomes "had a party", while
    // "my friend" is marked minor and left alone.
    EXPECT_EQ(english.scanExample.message, u"Last weekend I made a party for my sister, and all my friend came."_s);
    EXPECT_EQ(english.scanExample.entries, (QStringList{u"made a party | 1"_s, u"my friend | minor"_s}));
    EXPECT_EQ(english.scanExample.corrected, u"had a party"_s);

    const CorrectionTextsRow& polish = tables.correctionTexts.value(u"pl"_s);
    EXPECT_EQ(polish.adult, u"a Polish adult"_s);
    EXPECT_EQ(polish.calques,
              (QList<std::pair<QString, QString>>{{u"I have thirty years"_s, u"I am thirty years old"_s},
                                                  {u"do a mistake"_s, u"make a mistake"_s},
                                                  {u"strong rain"_s, u"heavy rain"_s}}));
    EXPECT_EQ(polish.cities, std::pair(u"Warsaw"_s, u"Gdańsk"_s));
    EXPECT_EQ(polish.examples,
              (QStringList{
                  u"Zamiast 'he say me' mówimy 'told me', bo po 'say' nie stawiamy osoby bez 'to'."_s,
                  u"Zamiast 'that times' mówimy 'those times', bo 'times' to liczba mnoga."_s,
                  u"Zamiast 'informations' mówimy 'information', bo to rzeczownik niepoliczalny."_s,
                  u"Zamiast 'discussed about' mówimy 'discussed', bo po 'discuss' nie używamy 'about'."_s,
              }));
    EXPECT_EQ(polish.grammarTemplate, u"Zamiast '<A>' mówimy '<B>', bo <reason>."_s);
    EXPECT_EQ(polish.naturalExample, std::pair(u"make a photo"_s, u"take a photo"_s));
    EXPECT_EQ(polish.naturalTemplate, u"'<A>' jest zrozumiałe, ale po angielsku zwykle mówimy '<B>', <why>."_s);
    // The same structure in the Polish row: the entry marked 1, "has thirty years", is corrected
    // to "is thirty years old". The message is English in this row as well, because it stands for
    // what a learner says.
    EXPECT_EQ(polish.scanExample.message, u"My brother has thirty years and he still live with our parents."_s);
    EXPECT_EQ(polish.scanExample.entries, (QStringList{u"has thirty years | 1"_s, u"he still live | minor"_s}));
    EXPECT_EQ(polish.scanExample.corrected, u"is thirty years old"_s);

    // Joins the adult and both cities with a bar so that one comparison covers three fields, as in
    // "a German-speaking adult|Hamburg|Munich". The tags are the table keys, which put an
    // underscore before a region or script.
    const QList<std::pair<QString, QString>> adultsAndCities{
        {u"de"_s, u"a German-speaking adult|Hamburg|Munich"_s},
        {u"ms"_s, u"a Malay-speaking adult|Ipoh|Johor Bahru"_s},
        {u"pt_PT"_s, u"a Portuguese-speaking adult|Porto|Coimbra"_s},
        {u"zh_Hant"_s, u"a Chinese-speaking adult|Kaohsiung|Taichung"_s},
        {u"ro"_s, u"a Romanian-speaking adult|Cluj-Napoca|Iași"_s},
        {u"it"_s, u"an Italian-speaking adult|Turin|Bologna"_s},
    };
    for (const auto& [tag, expected] : adultsAndCities) {
        const CorrectionTextsRow& row = tables.correctionTexts.value(tag);
        EXPECT_EQ(row.adult + u'|' + row.cities.first + u'|' + row.cities.second, expected) << tag.toStdString();
    }

    // The whole list is compared, so a point that is added, dropped or moved fails, not only one
    // that is reworded.
    EXPECT_EQ(
        tables.transcriptRepairAccents.value(u"en"_s),
        (QStringList{
            u"Voiced and unvoiced consonants (d and t, b and p, g and k, v and f, z and s) are mixed up, most often at the end of a word (robe heard as rope, tag as tack, dog as dock, prize as price)"_s,
            u"The English th sounds are replaced by f, t, d or s (thin heard as fin or tin, these as dese, bath as bass)"_s,
            u"English vowel contrasts and r and l sounds are blurred (bit heard as beat, men as man, lock as luck, bus as boss, ship as sheep, light as right)"_s,
        }));
    EXPECT_EQ(tables.transcriptRepairAccents.value(u"pl"_s),
              (QStringList{
                  u"The th sounds become f and d (think heard as fink, three as free, them as dem)"_s,
                  u"Final voiced consonants are devoiced (bed heard as bet, cab as cap, love as lof)"_s,
                  u"A final -ing gets an extra k or loses its g (walking heard as walkink or walkin)"_s,
                  u"The short vowels of hat, hut and heart all become one a sound (hut heard as hat, heart as hat)"_s,
              }));
    EXPECT_EQ(
        tables.transcriptRepairAccents.value(u"de"_s),
        (QStringList{
            u"The th sounds become s, z or f (think heard as sink, three as sree, this as zis)"_s,
            u"The w becomes v, and v is sometimes over-corrected to w (why heard as vy, wish as vish, was as vas, very as wery)"_s,
            u"Final voiced consonants are devoiced (bag heard as back, had as hat, cub as cup)"_s,
            u"Short vowels shift (pat heard as pet, shot as short, not as nought)"_s,
        }));

    const DialectDetectorRow& englishDetector = tables.dialectDetectorRows.value(u"en"_s);
    EXPECT_EQ(englishDetector.learners, u"English-speaking learners"_s);
    EXPECT_EQ(
        englishDetector.meaningForm,
        u"a noun in its basic form, in the nominative where the language has cases, or a verb in its dictionary form"_s);
    EXPECT_EQ(englishDetector.meaningTemplate,
              u"<meaning> is <American form> in American English and <British form> in British English."_s);
    EXPECT_EQ(
        englishDetector.rule,
        u"The English must be correct (use a/an/the where a countable noun needs it, keep singular and plural consistent). Never begin with an English form, never say which variety the learner used, no history of the word"_s);
    // Shows the template filled in: the meaning is "Porridge", the American form "oatmeal" and the
    // British form "porridge". QList's value() gives an empty text for an index that is out of
    // range, so a short list fails the comparison instead of stopping the run.
    EXPECT_EQ(englishDetector.examples.value(0),
              u"Porridge is oatmeal in American English and porridge in British English."_s);
    EXPECT_EQ(
        englishDetector.examples.value(1),
        u"A Y-shaped toy for shooting small stones is a slingshot in American English and a catapult in British English."_s);

    const DialectDetectorRow& polishDetector = tables.dialectDetectorRows.value(u"pl"_s);
    EXPECT_EQ(polishDetector.learners, u"Polish learners"_s);
    EXPECT_EQ(polishDetector.meaningForm, u"a noun in the nominative or a verb in the infinitive"_s);
    // The sentence around the slots is Polish, while the forms put into it stay English, as in the
    // Owsianka example below.
    EXPECT_EQ(polishDetector.meaningTemplate,
              u"<meaning> to po amerykańsku <American form>, a po brytyjsku <British form>."_s);
    EXPECT_EQ(
        polishDetector.rule,
        u"The Polish must be correct (case, gender, number); never begin with an English form, never say which variety the learner used, no history of the word"_s);
    EXPECT_EQ(polishDetector.examples.value(0), u"Owsianka to po amerykańsku oatmeal, a po brytyjsku porridge."_s);

    const DialectDetectorRow& germanDetector = tables.dialectDetectorRows.value(u"de"_s);
    EXPECT_EQ(germanDetector.learners, u"German-speaking learners"_s);
    EXPECT_EQ(
        germanDetector.meaningTemplate,
        u"<meaning> heißt im amerikanischen Englisch <American form> und im britischen Englisch <British form>."_s);
}

TEST(PromptTablesTest, FaultsNameTheTableRowAndReason)
{
    // One fault per case: the description goes into the trace, the edit is applied to the decoded
    // table of the named file, and the failure is the expected start of the message.
    struct Case {
        const char* what;
        QString file;
        std::function<void(Json&)> edit;
        QString failure;
    };
    const std::vector<Case> cases{
        {"a language without correction texts", u"correction_explanation_texts.json"_s,
         [](Json& table) { table.erase("fr"); }, u"prompt table correction_explanation_texts.json has no row for fr"_s},
        {"a language without a detector row", u"dialect_detector_rows.json"_s,
         [](Json& table) { table.erase("zh_Hant"); },
         u"prompt table dialect_detector_rows.json has no row for zh_Hant"_s},
        {"a language without accent points", u"transcript_repair_accents.json"_s,
         [](Json& table) { table.erase("vi"); }, u"prompt table transcript_repair_accents.json has no row for vi"_s},
        {"a tutor without a style reminder", u"style_reminders.json"_s, [](Json& table) { table.erase("tamsara"); },
         u"prompt table style_reminders.json has no row for tamsara"_s},
        {"twenty examples", u"dialect_detector_rows.json"_s, [](Json& table) { table["it"]["examples"].erase(0); },
         u"dialect_detector_rows.json it.examples: must list 21 texts"_s},
        {"a template without its slot", u"correction_explanation_texts.json"_s,
         [](Json& table) { table["sv"]["grammarTemplate"] = "I stället för '<A>' säger vi '<B>'."; },
         u"correction_explanation_texts.json sv.grammarTemplate: lacks \"<reason>\""_s},
        {"a scan example without a kind 1 entry", u"correction_explanation_texts.json"_s,
         [](Json& table) { table["ko"]["scanExample"]["entries"][0] = "ate medicine | minor"; },
         u"correction_explanation_texts.json ko.scanExample.entries: must end with \" | 1\""_s},
        {"a persona prompt without the level guide", u"persona_prompts.json"_s,
         [](Json& table) {
             // A prompt is stored as an array of lines, so the placeholder has to be looked for in
             // each one.
             for (Json& line : table["yaoshen"]) {
                 const std::string text = line.get<std::string>();
                 // The search text includes the space before the placeholder and is 14 characters
                 // long, the number skipped below. Cutting all 14 leaves normal spacing, so the
                 // missing placeholder is the only fault.
                 const auto at = text.find(" {level_guide}");
                 if (at != std::string::npos)
                     line = text.substr(0, at) + text.substr(at + 14);
             }
         },
         u"persona_prompts.json yaoshen: lacks the placeholder {level_guide}"_s},
        {"a persona prompt with an unknown placeholder", u"persona_prompts.json"_s,
         [](Json& table) { table["jory-fenner"].push_back("Greet {learner}."); },
         u"persona_prompts.json jory-fenner: has the unknown placeholder {learner}"_s},
        {"a first persona prompt without a goal line", u"persona_prompts.json"_s,
         [](Json& table) {
             for (Json& line : table["tobias-ter-hoeven"]) {
                 // "- chat: " is eight characters long, so substr(8) keeps the description and
                 // only the label changes to "- chats: ". The expected message has a line break
                 // before the label, which means that the goal must start a line.
                 if (line.get<std::string>().starts_with("- chat: "))
                     line = "- chats: " + line.get<std::string>().substr(8);
             }
         },
         u"persona_prompts.json tobias-ter-hoeven: lacks \"\n- chat: \" in its place"_s},
        {"an archetype reminder without its tail", u"archetype_reminders.json"_s,
         [](Json& table) {
             // Keeps the usual opening and the {name} placeholder and changes only the ending, so
             // the message reported is the one about the tail.
             table["greta-vondale"]
                 = "Stay Greta: whatever side of {name}'s matter you take up next, look at it the way you do, bravely.";
         },
         u"archetype_reminders.json greta-vondale: must end with"_s},
        {"an instruction without its quoted start", u"instruction_texts.json"_s,
         [](Json& table) {
             // The closing sentence stays and only the opening differs from the required one. The
             // expected message is cut off inside the quoted start, which works because only a
             // prefix is compared.
             table["trainingReminder"] = "Reminder: train. Return only the one JSON object with all three keys.";
         },
         u"instruction_texts.json trainingReminder: must begin with \"Reminder for the next learner message."_s},
        {"a missing instruction", u"instruction_texts.json"_s, [](Json& table) { table.erase("paragraphRule"); },
         u"prompt table instruction_texts.json has no row for paragraphRule"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the start only, since some messages go on to quote a longer required text. The
        // second parse runs only if the expectation fails, and prints the full message.
        EXPECT_TRUE(parseFailure(edited(c.file, c.edit)).startsWith(c.failure))
            << parseFailure(edited(c.file, c.edit)).toStdString();
    }
}

TEST(PromptTablesTest, LoaderInstallsTheTablesAndReportsAMissingFile)
{
    loadAppPromptTables();
    // The keys keep the order of the authored file, which puts this tutor first.
    EXPECT_EQ(promptTables().personaPrompts.keys().first(), u"tobias-ter-hoeven"_s);

    const QTemporaryDir bundle;
    // An empty directory stands in for a bundle without the prompt files. The error comes out of
    // the coroutine when it is run to its end.
    EXPECT_THROW(runCoroutine(loadPromptTables(QDir(bundle.path()))), FileError);
    EXPECT_EQ(promptTables().personaPrompts.size(), 12); // the installed tables stay
}

// The load runs on a worker: a reader that comes before it ends waits for its tables, and a load
// that fails meanwhile leaves the earlier ones.
TEST(PromptTablesTest, AReaderDuringTheLoadGetsItsTables)
{
    loadAppPromptTables();
    PromptTables replaced = promptTables();
    // Installs a copy without persona prompts, so that a count of 12 further down can only come
    // from the new load and not from the tables installed before.
    replaced.personaPrompts = {};
    installPromptTables(std::move(replaced));
    // The task is held without being awaited, so the next line reads the tables while the load may
    // still be running. That read must wait and see 12 prompts, not the emptied table.
    QCoro::Task<void> loading = loadPromptTables(QDir(u":/"_s));
    EXPECT_EQ(promptTables().personaPrompts.size(), 12);
    runCoroutine(std::move(loading));

    const QTemporaryDir bundle;
    QCoro::Task<void> failing = loadPromptTables(QDir(bundle.path()));
    // Here the load cannot succeed, so the reader has to get the tables of the previous load. The
    // failure itself surfaces only when the task is awaited on the next line.
    EXPECT_EQ(promptTables().personaPrompts.size(), 12);
    EXPECT_THROW(runCoroutine(std::move(failing)), FileError);
}

} // namespace
} // namespace kelmora::test
