/*
 * Checks the English wording of the app's texts and the number formatting of the messages that
 * carry arguments. A table pairs each message key with a call and its expected result, and one
 * test runs the table against the English class and compares the keys it met with the list the app
 * publishes. The remaining tests cover number grouping in other locales and a sample of texts
 * without arguments.
 */
#include "app/texts/app_localizations_locales.h"
#include "app/texts/app_localizations_lookup.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelmora;

namespace {

using Call = std::function<QString(const AppLocalizations&)>;

// One row calls one message member with fixed arguments. A key may have several rows, one for each
// branch or plural form worth checking.
struct MessageCase {
    // Names the failing row in the test output and counts towards the coverage check, so it has to
    // be spelled as in messageKeys(). Nothing ties it to the member called next to it except the
    // expected text.
    const char* key;
    // Takes the base class, so a row can be run against the texts of any locale and not just the
    // English ones.
    Call call;
    const char* expected;
};

// Decodes as UTF-8 because the expected texts contain curly quotes, a square symbol and special
// spaces, which a Latin-1 conversion would garble.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Every message member with the English text of one or more of its cases: the member reads its
// own key and passes its arguments under the names the English source uses.
const std::vector<MessageCase>& englishCases()
{
    // Keys must first appear in the order of messageKeys(), since the test compares the lists in
    // order. Many rows pass a value without a branch of its own to fix the default: xx reads as
    // English UK, sort_thoughts as Chat, and later as hours plus minutes. A prefixed value such as
    // EnglishDialect.us works like the bare us. In startupFailure the braces of {x} are printed as
    // they are, so arguments are not searched for placeholders.
    static const std::vector<MessageCase> cases{
        {"commonSpeechRecognitionWithDialect", [](auto& l) { return l.commonSpeechRecognitionWithDialect(s("us")); },
         "Speech recognition - English US"},
        {"commonSpeechRecognitionWithDialect", [](auto& l) { return l.commonSpeechRecognitionWithDialect(s("uk")); },
         "Speech recognition - English UK"},
        {"commonVoiceFemaleWithDialect", [](auto& l) { return l.commonVoiceFemaleWithDialect(s("EnglishDialect.us")); },
         "Female voice - English US"},
        {"commonVoiceMaleWithDialect", [](auto& l) { return l.commonVoiceMaleWithDialect(s("xx")); },
         "Male voice - English UK"},
        {"startupFailure", [](auto& l) { return l.startupFailure(s("disk full {x}")); },
         "The app could not start: disk full {x}"},
        {"uiLanguagePillAccessibility", [](auto& l) { return l.uiLanguagePillAccessibility(s("Polski")); },
         "App language: Polski"},
        {"gateHeading", [](auto& l) { return l.gateHeading(0, s("us")); }, "English US still needs one thing"},
        {"gateHeading", [](auto& l) { return l.gateHeading(1, s("us")); }, "English US still needs one thing"},
        {"gateHeading", [](auto& l) { return l.gateHeading(3, s("uk")); }, "English UK still needs a few things"},
        {"gateBody", [](auto& l) { return l.gateBody(s("us")); },
         "Before you start a conversation in English US, just finish the missing items below.\nYou don't need to test "
         "the microphone again."},
        {"gateStayAction", [](auto& l) { return l.gateStayAction(s("uk")); }, "Stay with English UK"},
        {"dailyRemainingText", [](auto& l) { return l.dailyRemainingText(0, s("exhausted"), 0); }, "Left today: 0 min"},
        {"dailyRemainingText", [](auto& l) { return l.dailyRemainingText(0, s("lessThanMinute"), 0); },
         "Left today: less than 1 min"},
        {"dailyRemainingText", [](auto& l) { return l.dailyRemainingText(0, s("minutes"), 25); }, "Left today: 25 min"},
        {"dailyRemainingText", [](auto& l) { return l.dailyRemainingText(2, s("hours"), 0); }, "Left today: 2 h"},
        {"dailyRemainingText", [](auto& l) { return l.dailyRemainingText(1, s("hoursAndMinutes"), 5); },
         "Left today: 1 h 5 min"},
        {"dailyRemainingText", [](auto& l) { return l.dailyRemainingText(-1, s("later"), 12345); },
         "Left today: -1 h 12345 min"},
        {"dailyRemainingAccessibility",
         [](auto& l) { return l.dailyRemainingAccessibility(0, s("lessThanMinute"), 0); },
         "Conversation time left today: less than 1 min"},
        {"dailyRemainingAccessibility",
         [](auto& l) { return l.dailyRemainingAccessibility(3, s("hoursAndMinutes"), 7); },
         "Conversation time left today: 3 h 7 min"},
        {"dailyLowTimeAnnouncement", [](auto& l) { return l.dailyLowTimeAnnouncement(10); },
         "Less than 10 minutes of conversation left today."},
        {"dailyLowTimeAnnouncement", [](auto& l) { return l.dailyLowTimeAnnouncement(1); },
         "Less than 1 minute of conversation left today."},
        {"recordingHint", [](auto& l) { return l.recordingHint(s("■")); }, "Speak now - press ■ when you're done."},
        {"audioLevelMeterAccessibility", [](auto& l) { return l.audioLevelMeterAccessibility(20); },
         "Microphone level: 20 readings"},
        {"audioLevelMeterAccessibility", [](auto& l) { return l.audioLevelMeterAccessibility(1); },
         "Microphone level: 1 reading"},
        {"profileLevelLegendBeginner", [](auto& l) { return l.profileLevelLegendBeginner(s("Beginner")); },
         "Beginner - short sentences, simple words and more hints."},
        {"profileLevelLegendElementary", [](auto& l) { return l.profileLevelLegendElementary(s("Elementary")); },
         "Elementary - simple conversation in full sentences."},
        {"profileLevelLegendIntermediate", [](auto& l) { return l.profileLevelLegendIntermediate(s("Intermediate")); },
         "Intermediate - natural conversation and deeper questions."},
        {"profileLevelLegendAdvanced", [](auto& l) { return l.profileLevelLegendAdvanced(s("Advanced")); },
         "Advanced - complex language, opinions, arguments and nuance."},
        {"onboardingSpeechCheckContinueAction", [](auto& l) { return l.onboardingSpeechCheckContinueAction(s("us")); },
         "Check speech recognition - English US"},
        {"onboardingSpeechCheckContinueAction", [](auto& l) { return l.onboardingSpeechCheckContinueAction(s("uk")); },
         "Check speech recognition - English UK"},
        {"onboardingSpeechIntroKicker", [](auto& l) { return l.onboardingSpeechIntroKicker(s("us")); },
         "SPEECH RECOGNITION - ENGLISH US"},
        {"onboardingSpeechListeningKicker", [](auto& l) { return l.onboardingSpeechListeningKicker(s("uk")); },
         "LISTENING - ENGLISH UK"},
        {"onboardingSpeechPromptPhrase", [](auto& l) { return l.onboardingSpeechPromptPhrase(s("Good morning")); },
         "“Good morning”"},
        {"onboardingSpeechPromptPhrase", [](auto& l) { return l.onboardingSpeechPromptPhrase({}); }, "“”"},
        {"onboardingElapsedSeconds", [](auto& l) { return l.onboardingElapsedSeconds(0); }, "0s"},
        {"onboardingElapsedSeconds", [](auto& l) { return l.onboardingElapsedSeconds(75); }, "75s"},
        {"onboardingSpeechRecognizedQuoted", [](auto& l) { return l.onboardingSpeechRecognizedQuoted(s("Hello")); },
         "Recognized: “Hello”"},
        {"speechMismatchExpectedLine", [](auto& l) { return l.speechMismatchExpectedLine(s("Hello")); },
         "Expected: Hello"},
        {"onboardingSpeechRecognizedDetail", [](auto& l) { return l.onboardingSpeechRecognizedDetail({}); },
         "Recognized: "},
        {"onboardingDictationAddTitle", [](auto& l) { return l.onboardingDictationAddTitle(s("us")); },
         "Add English (United States) to Dictation"},
        {"onboardingDictationAddBody", [](auto& l) { return l.onboardingDictationAddBody(s("uk")); },
         "Add English (United Kingdom) to the dictation languages in your system's settings.\nThen check again."},
        {"voiceSelectionEyebrow", [](auto& l) { return l.voiceSelectionEyebrow(s("usMale")); },
         "MALE VOICE - ENGLISH US"},
        {"voiceSelectionEyebrow", [](auto& l) { return l.voiceSelectionEyebrow(s("ukMale")); },
         "MALE VOICE - ENGLISH UK"},
        {"voiceSelectionTitle", [](auto& l) { return l.voiceSelectionTitle(s("ukFemale")); },
         "Choose a female voice for English UK"},
        {"voiceSelectionGlobalNote", [](auto& l) { return l.voiceSelectionGlobalNote(s("usFemale")); },
         "This choice is saved for the whole app for the female voice and English US."},
        {"voiceMissingHeading", [](auto& l) { return l.voiceMissingHeading(s("anything")); },
         "No male voice for English UK on this computer"},
        {"voiceMissingNoFallbackBody", [](auto& l) { return l.voiceMissingNoFallbackBody(s("male")); },
         "This computer has no male voice installed for this variant and no compatible alternative.\nInstall a voice "
         "with your software manager.\nWhen you come back to the app, the list will refresh on its own."},
        {"voiceGroupHeading", [](auto& l) { return l.voiceGroupHeading(s("enScotland")); }, "English Scotland voices"},
        {"voiceGroupHeading", [](auto& l) { return l.voiceGroupHeading(s("en-NZ")); }, "en-NZ voices"},
        {"voiceQualityName", [](auto& l) { return l.voiceQualityName(s("enhanced")); }, "Enhanced"},
        {"voiceQualityName", [](auto& l) { return l.voiceQualityName(s("default")); }, "Basic"},
        {"voiceQualityAccessibility", [](auto& l) { return l.voiceQualityAccessibility(s("premium")); },
         "Speech quality: Premium"},
        {"onboardingSummaryTitle", [](auto& l) { return l.onboardingSummaryTitle(s("us")); },
         "Setup complete - English US"},
        {"voiceDownloadStepNumbered", [](auto& l) { return l.voiceDownloadStepNumbered(s("Open it."), 1); },
         "1. Open it."},
        {"voiceDownloadStepNumbered", [](auto& l) { return l.voiceDownloadStepNumbered({}, 10); }, "10. "},
        {"conversationVoicePillAccessibility",
         [](auto& l) { return l.conversationVoicePillAccessibility(s("Premium"), s("Ava")); },
         "Ava, speech quality: Premium"},
        {"conversationCharacterCounter", [](auto& l) { return l.conversationCharacterCounter(0, 9000); },
         "0 / 9,000 characters"},
        {"conversationCharacterCounter", [](auto& l) { return l.conversationCharacterCounter(1, 9000); },
         "1 / 9,000 characters"},
        {"conversationCharacterCounter", [](auto& l) { return l.conversationCharacterCounter(12345, 9000); },
         "12,345 / 9,000 characters"},
        {"conversationCharacterCounter", [](auto& l) { return l.conversationCharacterCounter(5, 1); },
         "5 / 1 character"},
        {"conversationVariantNote", [](auto& l) { return l.conversationVariantNote({}); }, "From now on: "},
        {"conversationModeName", [](auto& l) { return l.conversationModeName(s("sortThoughts")); },
         "Sort out my thoughts"},
        {"conversationModeName", [](auto& l) { return l.conversationModeName(s("sort_thoughts")); }, "Chat"},
        {"conversationModePillName", [](auto& l) { return l.conversationModePillName(s("decide")); },
         "make a decision"},
        {"conversationModePillName", [](auto& l) { return l.conversationModePillName({}); }, "chat"},
        {"conversationModeDescription", [](auto& l) { return l.conversationModeDescription(s("LearnerGoal.vent")); },
         "The tutor understands how you feel."},
        {"conversationModeDescription", [](auto& l) { return l.conversationModeDescription({}); },
         "A relaxed conversation."},
        {"conversationModeLead", [](auto& l) { return l.conversationModeLead(s("known")); }, "I want to"},
        {"conversationModeLead", [](auto& l) { return l.conversationModeLead(s("unknown")); }, "mode"},
        {"conversationModeChangeAccessibility",
         [](auto& l) { return l.conversationModeChangeAccessibility(s("Vent"), s("known")); },
         "Change conversation mode. Current: Vent"},
        {"conversationModeChangeAccessibility",
         [](auto& l) { return l.conversationModeChangeAccessibility({}, s("unknown")); },
         "Change conversation mode. Current: not known yet"},
        {"conversationTopicExpandAccessibility",
         [](auto& l) { return l.conversationTopicExpandAccessibility(s("Moving house"), s("collapsed")); },
         "Topic: Moving house. Show the whole topic"},
        {"conversationTopicExpandAccessibility",
         [](auto& l) { return l.conversationTopicExpandAccessibility(s("Moving house"), s("open")); },
         "Topic: Moving house. Collapse topic"},
        {"tutorCardContinueAccessibility", [](auto& l) { return l.tutorCardContinueAccessibility(s("Yaoshen")); },
         "Yaoshen - continue conversation"},
    };
    // The table is built on the first call and then lives until the program ends, so handing out a
    // reference is fine.
    return cases;
}

// As an example, conversationVoicePillAccessibility takes the quality before the name but prints
// Ava first, so swapped arguments would show. Plurals are covered by pairs such as 1 minute and 10
// minutes, and gateHeading gives 0 the same text as 1. The counter chooses its word by the
// maximum: 5 of 1 ends in character, 1 of 9,000 in characters. It also groups its digits, while
// the remaining time prints 12345 min without a separator.
TEST(EnglishMessages, EveryMessageMemberGivesItsEnglishText)
{
    const AppLocalizationsEn english;
    QStringList covered;
    for (const MessageCase& testCase : englishCases()) {
        // The key is added to the message because many rows share one line of code, and the two
        // texts alone may not tell which member failed.
        EXPECT_EQ(testCase.call(english), s(testCase.expected)) << testCase.key;
        covered.append(s(testCase.key));
    }
    // Keeps the first of each repeated key, so several rows for one message collapse into one
    // entry without disturbing the order.
    covered.removeDuplicates();
    // Fails when a message is added without a row, when a row uses an unknown key, or when the
    // table and the published list are ordered differently.
    EXPECT_EQ(covered, AppLocalizations::messageKeys());
}

TEST(EnglishMessages, CharacterCounterGroupsWithTheLocaleAndChoosesByMax)
{
    // Until these locales have their own texts they show English words around their own numbers.
    EXPECT_TRUE(AppLocalizationsDe().conversationCharacterCounter(1234, 9000).startsWith(s("1.234 / 9.000 ")));
    // Polish puts a no-break space between the groups, and 9000 is grouped even though it has only
    // four digits. The 5 has nothing to group. An ordinary space in the expected text would not
    // match.
    EXPECT_TRUE(AppLocalizationsPl().conversationCharacterCounter(5, 9000).startsWith(s("5 / 9\u00a0000 ")));
    // French uses the narrow no-break space, a different character from the Polish one though the
    // two look alike on screen.
    EXPECT_TRUE(
        AppLocalizationsFr().conversationCharacterCounter(9000, 9000).startsWith(s("9\u202f000 / 9\u202f000 ")));
    // Hindi groups the last three digits and then pairs, so 1234567 becomes 12,34,567. A shorter
    // number such as 9000 looks the same as in English, which is why the long one is needed. These
    // locale checks stop at the space after the maximum, so they do not depend on the word that
    // follows.
    EXPECT_TRUE(AppLocalizationsHi().conversationCharacterCounter(1234567, 9000).startsWith(s("12,34,567 / 9,000 ")));
    // The sign stays in front of the grouped digits and does not count as one of them. The word
    // still follows the maximum of 9000, hence the plural.
    EXPECT_EQ(AppLocalizationsEn().conversationCharacterCounter(-1234, 9000), s("-1,234 / 9,000 characters"));
}

// These members take no arguments, so a sample is enough to show that each returns the text of its
// own key. The samples are picked where a mix-up or a cleanup of the text would be easy to miss.
TEST(EnglishMessages, TextMembersMatchTheirKeysAndCarryNoArguments)
{
    const AppLocalizationsEn english;
    EXPECT_EQ(english.commonBack(), s("Back"));
    EXPECT_EQ(english.onboardingMicrophoneDeviceTitle(), s("The microphone couldn't start"));
    // Differs from the device title above only by the full stop, so the two checks together catch
    // one member reading the other's key.
    EXPECT_EQ(english.onboardingMicrophoneErrorTitle(), s("The microphone couldn't start."));
    // The line break and the em tags are part of the text and come back unprocessed, so whoever
    // displays it has to deal with them.
    EXPECT_EQ(english.welcomeHeadline(), s("Speak English\n<em>with Great Minds</em>"));
    // The leading space belongs to the text. Trimming it would shift these eight characters and
    // fail the check.
    EXPECT_EQ(english.voiceBasicConsentText().left(8), s(" is a Ba"));
    // The text is shorter than the member's name, so what is displayed cannot be derived from the
    // name.
    EXPECT_EQ(english.tutorNameBrittaRosenkvistHale(), s("Britta Hale"));
    // Two line breaks mean three lines, and they have to survive as real newline characters.
    EXPECT_EQ(english.onboardingMicrophoneErrorBody().count(u'\n'), 2);
}

} // namespace
