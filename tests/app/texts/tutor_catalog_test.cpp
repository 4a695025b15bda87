/*
 * The built-in tutors are compared with a table of expected entries, and their greetings, personas
 * and activity lines with the forms and lengths they must keep. The catalogue takes texts from the
 * shared English texts, so these have to be loaded before its first use; the fixture does that for
 * the ordinary tests. The death test leaves the fixture out on purpose, since it needs a process
 * in which the loading has not happened.
 */
#include "app/texts/shared_english_texts.h"
#include "app/texts/tutor_catalog.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// A null englishName means that the tutor has none, which differs from one equal to the name:
// Tamsara has "Tamsara" in both, Edwin Teague only a name.
struct Entry {
    const char* id;
    const char* name;
    const char* englishName;
    TutorVoiceGender gender;
};

constexpr TutorVoiceGender male = TutorVoiceGender::male;
constexpr TutorVoiceGender female = TutorVoiceGender::female;

// Row i is compared with tutor i, so the order counts. A tutor added to the catalogue needs a row
// at the same position and the sizes in the tests raised.
const Entry expectedEntries[] = {
    {"tobias-ter-hoeven", "Tobias ter Hoeven", nullptr, male},
    {"britta-rosenkvist-hale", "Britta Rosenkvist-Hale", "Britta Hale", female},
    {"barnaby-wrexley", "Barnaby Wrexley", nullptr, male},
    {"tamsara", "Tamsara", "Tamsara", female},
    {"aurel-tessing", "Aurel Tessing", "Aurel Tessing", male},
    {"greta-vondale", "Greta Vondale", nullptr, female},
    {"yaoshen", "Yaoshen", "Yaoshen", male},
    {"harriet-pellow", "Harriet Pellow", nullptr, female},
    {"edwin-teague", "Edwin Teague", nullptr, male},
    {"nora-bellwright", "Nora Bellwright", nullptr, female},
    {"jory-fenner", "Jory Fenner", nullptr, male},
    {"mabel-of-quarrendale", "Mabel of Quarrendale", "Mabel of Quarrendale", female},
};

class TutorCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { loadAppSharedEnglishTexts(); }
};

TEST_F(TutorCatalogTest, HoldsTheTwelveTutorsInOrder)
{
    const QList<Tutor>& catalog = tutorCatalog();
    // An assertion that stops the test, because the loop below indexes the plain array by the
    // catalogue's size and would read past its end if there were more tutors than rows.
    ASSERT_EQ(catalog.size(), 12);
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        const Tutor& tutor = catalog.at(i);
        const Entry& expected = expectedEntries[i];
        EXPECT_EQ(tutor.id, QLatin1StringView(expected.id));
        EXPECT_EQ(tutor.name, QLatin1StringView(expected.name));
        EXPECT_EQ(tutor.englishName,
                  expected.englishName ? std::optional(QString::fromLatin1(expected.englishName)) : std::nullopt);
        EXPECT_EQ(tutor.voiceGender, expected.gender) << expected.id;
        EXPECT_EQ(tutor.voiceGender, i % 2 == 0 ? male : female); // alternating, male first
        // The English name wins where there is one: "Britta Hale" for Britta Rosenkvist-Hale, but
        // "Greta Vondale" unchanged.
        EXPECT_EQ(tutor.englishOrDisplayName(),
                  QLatin1StringView(expected.englishName ? expected.englishName : expected.name));
        // Addresses are compared: the search must return the catalogue's own element, not an equal
        // copy.
        EXPECT_EQ(findCatalogTutor(tutor.id), &tutor);
    }
    EXPECT_EQ(&tutorCatalog(), &catalog); // built once
}

TEST_F(TutorCatalogTest, GreetingsComeFromTheSharedTexts)
{
    for (const Tutor& tutor : tutorCatalog()) {
        // Number 0 is the tutor's main greeting; the authored ones are numbered from 1, hence the
        // n - 1 in the list below.
        EXPECT_EQ(tutor.greeting, sharedEnglishTexts().tutorGreeting(tutor.id, 0));
        ASSERT_EQ(tutor.authoredGreetings.size(), 10) << tutor.id.toStdString();
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(tutor.authoredGreetings.at(n - 1), sharedEnglishTexts().tutorGreeting(tutor.id, n));
        // Numbers past the last authored greeting start over, so 11 gives the first of the ten
        // again.
        EXPECT_EQ(tutor.greetingAt(11), tutor.authoredGreetings.first());
    }
}

// "You are <name>, ... . Be <traits>, <how the tutor helps>."
TEST_F(TutorCatalogTest, PersonaSentencesFollowTheirForm)
{
    for (const Tutor& tutor : tutorCatalog()) {
        const QString& persona = tutor.persona;
        SCOPED_TRACE(persona.toStdString());
        // Both limits count UTF-16 units and include the shortest and longest persona allowed.
        EXPECT_GE(persona.size(), 96);
        EXPECT_LE(persona.size(), 179);
        EXPECT_TRUE(persona.startsWith(QStringLiteral("You are ") + tutor.englishOrDisplayName()));
        // One full stop followed by a space means exactly two sentences, as the final stop has no
        // space after it. An abbreviation such as "Dr. " inside a persona would therefore fail
        // here.
        EXPECT_EQ(persona.count(QStringLiteral(". ")), 1);
        EXPECT_TRUE(persona.contains(QStringLiteral(". Be ")));
        EXPECT_TRUE(persona.endsWith(u'.'));
    }
}

TEST_F(TutorCatalogTest, ActivitiesAreFirstPersonLinesOfTheRightLength)
{
    for (const Tutor& tutor : tutorCatalog()) {
        ASSERT_EQ(tutor.preConversationActivities.size(), 20) << tutor.id.toStdString();
        // A copy, because removeDuplicates changes the list in place and the loop below reads the
        // original. The size stays 20 only if no line occurs twice.
        QStringList distinct = tutor.preConversationActivities;
        distinct.removeDuplicates();
        EXPECT_EQ(distinct.size(), 20) << tutor.id.toStdString();
        for (const QString& line : tutor.preConversationActivities) {
            SCOPED_TRACE(line.toStdString());
            EXPECT_GE(line.size(), 51);
            EXPECT_LE(line.size(), 110);
            EXPECT_TRUE(line.startsWith(QStringLiteral("I was ")) || line.startsWith(QStringLiteral("I had just ")));
            EXPECT_TRUE(line.endsWith(u'.'));
        }
    }
}

TEST_F(TutorCatalogTest, IdsOutsideTheCatalogueFindNothing)
{
    // Near misses of a real id: other letter case, a trailing space, a path in front and a text
    // key in front. The search neither trims nor folds case.
    for (const char16_t* id : {u"", u"Yaoshen", u"yaoshen ", u"../yaoshen", u"tutorGreeting.yaoshen"})
        EXPECT_EQ(findCatalogTutor(id), nullptr);
}

// Run in a fresh process, where nothing has loaded the texts yet.
TEST(TutorCatalogDeathTest, BuildingBeforeTheTextsFailsAndALaterUseSucceeds)
{
    // In this style the child process starts the test program afresh and runs only this test, so
    // texts loaded by earlier tests in the parent are not there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 needs both the StateError on the first call and
    // twelve tutors after loading. A failed first build must therefore not stay behind as an empty
    // or broken catalogue.
    EXPECT_EXIT(
        {
            bool failed = false;
            try {
                tutorCatalog();
            } catch (const StateError& error) {
                failed = error.message().startsWith(QStringLiteral("Shared English texts have not been loaded"));
            }
            loadAppSharedEnglishTexts();
            std::_Exit(failed && tutorCatalog().size() == 12 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kelmora::test
