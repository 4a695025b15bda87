/*
 * Ids, goals, remaining times and voice tags are turned into English texts and compared with their
 * literal wording, so a change to the English catalogue often has to be repeated here. Wrappers
 * built over AppLocalizationsEn choose the text for a key; the sentence separator depends on the
 * locale alone. Keys without a text of their own matter as much as the known ones: they yield the
 * name passed in, a general sentence, an empty string or the tag itself.
 */
#include "app/texts/app_localizations_locales.h"
#include "app/texts/conversation_mode_texts.h"
#include "app/texts/daily_usage_texts.h"
#include "app/texts/sentence_separator.h"
#include "app/texts/tutor_texts.h"
#include "app/texts/voice_group_texts.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace kelmora;

namespace {

// Each call makes a new catalogue. The return type is a pointer to the base class, so the wrappers
// see no more than the interface common to the locales.
std::shared_ptr<const AppLocalizations> english()
{
    return std::make_shared<AppLocalizationsEn>();
}

TEST(TutorTexts, CatalogueTutorsGetTheirMembersAndOthersTheFallbacks)
{
    const TutorTexts texts(english());
    EXPECT_EQ(texts.name(QStringLiteral("britta-rosenkvist-hale"), QStringLiteral("Britta Rosenkvist-Hale")),
              QStringLiteral("Britta Hale"));
    EXPECT_EQ(texts.style(QStringLiteral("yaoshen")), QStringLiteral("Herbalist and healer"));
    // Compared with the catalogue member itself, so this checks which member the id selects and
    // leaves its wording open.
    EXPECT_EQ(texts.perspective(QStringLiteral("nora-bellwright")), english()->tutorPerspectiveNoraBellwright());
    // The second argument is the name to show when the id has no member. A known id ignores it, as
    // Britta Rosenkvist-Hale becoming Britta Hale above shows.
    EXPECT_EQ(texts.name(QStringLiteral("ada-byron"), QStringLiteral("Ada Byron")), QStringLiteral("Ada Byron"));
    EXPECT_EQ(texts.name(QStringLiteral("Yaoshen"), QStringLiteral("Yao")), QStringLiteral("Yao"))
        << "ids compare exactly";
    // An unknown id gets no style label at all, whereas its perspective falls back to a general
    // sentence.
    EXPECT_EQ(texts.style(QStringLiteral("ada-byron")), QString());
    EXPECT_EQ(texts.perspective(QStringLiteral("ada-byron")),
              QStringLiteral("A curious conversation partner who helps you see the topic from a new angle."));
}

TEST(TutorTexts, PersonaTextsKeepTheirStatedLengths)
{
    // Style labels and perspectives size the tutor grid; their English lengths are fixed.
    const std::vector<std::tuple<const char*, int, int>> personas{
        {"tobias-ter-hoeven", 8, 100}, {"britta-rosenkvist-hale", 10, 91},
        {"barnaby-wrexley", 9, 100},   {"tamsara", 20, 105},
        {"aurel-tessing", 17, 87},     {"greta-vondale", 10, 91},
        {"yaoshen", 20, 88},           {"harriet-pellow", 8, 95},
        {"edwin-teague", 8, 93},       {"nora-bellwright", 8, 79},
        {"jory-fenner", 16, 92},       {"mabel-of-quarrendale", 12, 106},
    };
    const TutorTexts texts(english());
    for (const auto& [id, styleLength, perspectiveLength] : personas) {
        // size() counts UTF-16 units, so "Herbalist and healer" gives the 20 listed for yaoshen. A
        // label or perspective of another length needs its number in the table changed too.
        EXPECT_EQ(texts.style(QString::fromLatin1(id)).size(), styleLength) << id;
        EXPECT_EQ(texts.perspective(QString::fromLatin1(id)).size(), perspectiveLength) << id;
    }
}

TEST(ConversationModeTexts, GoalsSelectByMemberName)
{
    const ConversationModeTexts texts(english());
    EXPECT_EQ(texts.name(LearnerGoal::sortThoughts), QStringLiteral("Sort out my thoughts"));
    // The pill name is a separate text with a small first letter, not the plain name reused.
    EXPECT_EQ(texts.pillName(LearnerGoal::sortThoughts), QStringLiteral("sort out my thoughts"));
    EXPECT_EQ(texts.description(LearnerGoal::learn), QStringLiteral("The tutor explains and teaches."));
    EXPECT_EQ(texts.name(LearnerGoal::vent), QStringLiteral("Vent"));
    EXPECT_EQ(texts.description(LearnerGoal::chat), QStringLiteral("A relaxed conversation."));
}

// A source whose answer is settled at construction, so each wording can be asked for without any
// real usage. An empty optional means that there is no indicator to show.
class FixedRemaining : public DailyRemainingSource {
public:
    explicit FixedRemaining(std::optional<DailyRemainingTime> remaining)
        : remaining_(std::move(remaining))
    {
    }
    std::optional<DailyRemainingTime> remaining() const override { return remaining_; }

private:
    std::optional<DailyRemainingTime> remaining_;
};

TEST(DailyUsageTexts, HiddenIndicatorHasNoTextAndKindsChooseTheWording)
{
    const DailyUsageTexts texts(english());
    EXPECT_EQ(texts.text(FixedRemaining(std::nullopt)), std::nullopt);
    EXPECT_EQ(texts.accessibility(FixedRemaining(std::nullopt)), std::nullopt);
    // No time left is not the same as no indicator: the exhausted kind still gives a text, with 0
    // min.
    EXPECT_EQ(texts.text(FixedRemaining(DailyRemainingTime{QStringLiteral("exhausted"), 0, 0})),
              QStringLiteral("Left today: 0 min"));
    EXPECT_EQ(texts.accessibility(FixedRemaining(DailyRemainingTime{QStringLiteral("minutes"), 0, 9})),
              QStringLiteral("Conversation time left today: 9 min"));
    // textOf takes the value directly, without a source. The kind decides which numbers appear:
    // hoursAndMinutes shows both the 1 and the 5.
    EXPECT_EQ(texts.textOf({QStringLiteral("hoursAndMinutes"), 1, 5}), QStringLiteral("Left today: 1 h 5 min"));
    EXPECT_EQ(texts.lowTimeAnnouncement(), QStringLiteral("Less than 10 minutes of conversation left today."));
}

TEST(VoiceGroupTexts, TagsMapExactlyAndOthersPassThrough)
{
    const AppLocalizationsEn texts;
    // The hyphen makes no difference but letter case does: enUS finds the heading of en-US, while
    // en-us is put before "voices" as it stands. Scotland is known only by its lower-case tag.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"en-US", "English US voices"},
        {"en-GB", "English UK voices"},
        {"en-scotland", "English Scotland voices"},
        {"en-ZA", "English South Africa voices"},
        {"en-NZ", "en-NZ voices"},
        {"en-us", "en-us voices"},
        {"en-Scotland", "en-Scotland voices"},
        {"enUS", "English US voices"},
    };
    for (const auto& [tag, heading] : cases)
        EXPECT_EQ(voiceGroupHeadingText(texts, QString::fromLatin1(tag)), QString::fromLatin1(heading)) << tag;
    EXPECT_EQ(voiceVariantKey(EnglishDialect::us, TutorVoiceGender::female), QStringLiteral("usFemale"));
    EXPECT_EQ(voiceVariantKey(EnglishDialect::uk, TutorVoiceGender::male), QStringLiteral("ukMale"));
    // The key links the two functions: uk and male give ukMale, and the title chosen by that key
    // must name both again.
    EXPECT_EQ(texts.voiceSelectionTitle(voiceVariantKey(EnglishDialect::uk, TutorVoiceGender::male)),
              QStringLiteral("Choose a male voice for English UK"));
}

TEST(SentenceSeparator, NoneInJapaneseAndChineseOneSpaceElsewhere)
{
    // Chinese is recognised whether the locale carries a script or a country.
    EXPECT_EQ(sentenceSeparatorFor(Locale::withScript(QStringLiteral("zh"), QStringLiteral("Hant"))), QString());
    EXPECT_EQ(sentenceSeparatorFor(Locale::withCountry(QStringLiteral("zh"), QStringLiteral("TW"))), QString());
    EXPECT_EQ(sentenceSeparatorFor(Locale(QStringLiteral("ja"))), QString());
    // Korean and Thai are listed because they must get the space, unlike the other two East Asian
    // languages above.
    for (const char* code : {"ko", "th", "en", "pl"})
        EXPECT_EQ(sentenceSeparatorFor(Locale(QString::fromLatin1(code))), QStringLiteral(" ")) << code;
}

} // namespace
