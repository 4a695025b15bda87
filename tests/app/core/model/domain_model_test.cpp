/*
 * Pins the rules of the model's value types and of the application state that holds them. Most
 * tests build a value with designated initialisers, derive a changed copy with copyWith or
 * withTranslation, and check both the copy and the untouched original. A member left out of a
 * copyWith argument means "keep", which is why clearing needs flags of its own. Ledgers and states
 * are compared by identity through isSameAs, so a copy made by copyWith differs from its source
 * even when nothing was changed.
 */
#include "app/core/model/conversation_context.h"
#include "app/core/model/system_voice.h"
#include "app/core/model/tutor.h"
#include "app/core/model/user_configuration.h"
#include "app/core/state/application_state.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelmora::test {
namespace {

using json::Json;

// The first greeting is g0 and the authored ones are g1 to gN, so an expected text names the
// position it came from.
Tutor tutorWithGreetings(int authored)
{
    Tutor tutor{.id = QStringLiteral("t"), .name = QStringLiteral("T"), .greeting = QStringLiteral("g0")};
    for (int i = 1; i <= authored; ++i)
        tutor.authoredGreetings.append(QStringLiteral("g%1").arg(i));
    return tutor;
}

TEST(TutorTest, GreetingsGoRoundAfterTheFirst)
{
    const Tutor tutor = tutorWithGreetings(10);
    // Zero and negative indexes give the first greeting, which never comes round again. From 1 on,
    // the ten authored ones repeat as 1 + (index - 1) % 10: 11 gives g1, 25 gives g5, and the
    // largest qint64, 9223372036854775807, gives g7 because the number before it ends in 6.
    const std::pair<qint64, const char*> cases[]
        = {{0, "g0"},  {-3, "g0"}, {std::numeric_limits<qint64>::min(), "g0"}, {1, "g1"}, {10, "g10"},
           {11, "g1"}, {25, "g5"}, {std::numeric_limits<qint64>::max(), "g7"}};
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(tutor.greetingAt(index), QString::fromLatin1(expected)) << index;

    // With an empty authored list there is nothing to take a remainder by, so a positive index
    // must fall back to the first greeting too.
    const Tutor withoutAuthored = tutorWithGreetings(0);
    EXPECT_EQ(withoutAuthored.greetingAt(4), QStringLiteral("g0"));
}

TEST(TutorTest, EnglishNameFallsBackToTheDisplayName)
{
    Tutor tutor{.name = QStringLiteral("Britta Rosenkvist-Hale")};
    EXPECT_EQ(tutor.englishOrDisplayName(), QStringLiteral("Britta Rosenkvist-Hale"));
    tutor.englishName = QStringLiteral("Britta Hale");
    EXPECT_EQ(tutor.englishOrDisplayName(), QStringLiteral("Britta Hale"));
}

// A configuration in which American English has all it needs and British English has just the
// shared microphone check.
UserConfiguration americanReady()
{
    return UserConfiguration{
        .usFemaleVoiceId = QStringLiteral("f"),
        .usMaleVoiceId = QStringLiteral("m"),
        .speechInputSetup = {.microphoneConfirmed = true, .usSpeechRecognitionConfirmed = true},
    };
}

TEST(UserConfigurationTest, ADialectIsConfiguredWhenChecksAndBothVoicesAreThere)
{
    UserConfiguration configuration = americanReady();
    EXPECT_TRUE(configuration.isDialectConfigured(EnglishDialect::us));
    EXPECT_FALSE(configuration.isDialectConfigured(EnglishDialect::uk));

    // Gives the British voices only. The American voices and the setup flags stay, so the one
    // thing still missing for uk is its recognition check.
    configuration
        = configuration.copyWith({.ukFemaleVoiceId = QStringLiteral("bf"), .ukMaleVoiceId = QStringLiteral("bm")});
    EXPECT_FALSE(configuration.isDialectConfigured(EnglishDialect::uk)); // recognition not confirmed
    configuration.speechInputSetup.ukSpeechRecognitionConfirmed = true;
    EXPECT_TRUE(configuration.isDialectConfigured(EnglishDialect::uk));
    // The microphone check counts for both dialects, so taking it away unsettles us although its
    // voices and recognition are still there.
    configuration.speechInputSetup.microphoneConfirmed = false;
    EXPECT_FALSE(configuration.isDialectConfigured(EnglishDialect::us));
}

TEST(UserConfigurationTest, VoiceIdsByDialectAndGender)
{
    const UserConfiguration configuration{.usFemaleVoiceId = QStringLiteral("usf"),
                                          .usMaleVoiceId = QStringLiteral("usm"),
                                          .ukFemaleVoiceId = QStringLiteral("ukf")};
    EXPECT_EQ(configuration.voiceId(EnglishDialect::us, TutorVoiceGender::female), QStringLiteral("usf"));
    EXPECT_EQ(configuration.voiceId(EnglishDialect::us, TutorVoiceGender::male), QStringLiteral("usm"));
    EXPECT_EQ(configuration.voiceId(EnglishDialect::uk, TutorVoiceGender::female), QStringLiteral("ukf"));
    // The British male voice was not set above. The lookup reports that instead of lending a voice
    // of the other gender or dialect.
    EXPECT_EQ(configuration.voiceId(EnglishDialect::uk, TutorVoiceGender::male), std::nullopt);
}

TEST(UserConfigurationTest, ACopyNeverClearsVoicesOrTheProfile)
{
    UserConfiguration configuration = americanReady();
    configuration.userProfile = UserProfile{QStringLiteral("Ada"), EnglishLevel::advanced};
    const UserConfiguration copy = configuration.copyWith({.currentEnglishDialect = EnglishDialect::uk});
    EXPECT_EQ(copy.currentEnglishDialect, EnglishDialect::uk);
    // Stops the test here when the profile is lost, since the next line dereferences it.
    ASSERT_TRUE(copy.userProfile);
    EXPECT_EQ(copy.userProfile->name, QStringLiteral("Ada"));
    EXPECT_EQ(copy.usFemaleVoiceId, QStringLiteral("f"));
    EXPECT_TRUE(copy.speechInputSetup.usSpeechRecognitionConfirmed);
}

TEST(UserProfileTest, ANameMustNotBeBlank)
{
    EXPECT_TRUE(UserProfile::hasValidName(u" Ada "));
    // A byte order mark, U+FEFF, counts as blank here. QString::trimmed() would leave it in place,
    // so a plain trim is not enough for this check.
    EXPECT_FALSE(UserProfile::hasValidName(u" \t\uFEFF"));
    EXPECT_FALSE(UserProfile::hasValidName(u""));
}

TEST(SystemVoiceTest, DisplayNameDropsOneQualitySuffix)
{
    // One trailing "(Enhanced)" or "(Premium)" goes, in any case and with the spaces around it. Of
    // two suffixes just the last is dropped. A name that would become empty is returned whole,
    // outer spaces included, and "(Compact)" or an unclosed bracket is part of the name.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Daniel (Enhanced)", u"Daniel"},    {u"Zoe  (premium) ", u"Zoe"},
        {u"(Premium)", u"(Premium)"},         {u"  (Enhanced)  ", u"  (Enhanced)  "},
        {u"Premium Voice", u"Premium Voice"}, {u"Ava (Enhanced) (Premium)", u"Ava (Enhanced)"},
        {u"Tom (Compact)", u"Tom (Compact)"}, {u"Kate(ENHANCED)", u"Kate"},
        {u"Lee (Enhanced", u"Lee (Enhanced"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(voiceDisplayName(name), QString::fromUtf16(expected)) << QString::fromUtf16(name).toStdString();
    EXPECT_EQ((SystemVoice{.name = QStringLiteral("Daniel (Enhanced)")}).displayName(), QStringLiteral("Daniel"));
}

TEST(TopicNotesTest, DecodesLooseValues)
{
    // Without a main matter that holds text there are no notes at all, even if another member has
    // something to say.
    EXPECT_FALSE(TopicNotes::tryDecode({.mainMatter = Json("   ")}));
    EXPECT_FALSE(TopicNotes::tryDecode({.mainMatter = Json(5), .explored = Json("x")}));

    // Text is trimmed, and a blank optional text becomes empty. List entries that are not text or
    // are blank are skipped one by one, while a value that is no list gives an empty list.
    const std::optional<TopicNotes> notes = TopicNotes::tryDecode({
        .mainMatter = Json(" work "),
        .explored = Json("  "),
        .earlierTopics = Json::array({" a ", 3, "", "b"}),
        .usedStories = Json("not a list"),
    });
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->mainMatter, QStringLiteral("work"));
    EXPECT_EQ(notes->explored, std::nullopt);
    EXPECT_EQ(notes->earlierTopics, (QStringList{"a", "b"}));
    EXPECT_TRUE(notes->usedStories.isEmpty());
    // Fixes the order of the members and that a missing text is written as null, not left out.
    EXPECT_EQ(json::encode(notes->toJson()),
              QByteArray(R"({"mainMatter":"work","explored":null,"earlierTopics":["a","b"],"usedStories":[]})"));
}

TEST(TutorReplyTest, TranslationsKeepTheirPlace)
{
    TutorReply reply{.reply = QStringLiteral("Hi")};
    reply = reply.withTranslation(QStringLiteral("pl"), QStringLiteral("Cześć"));
    reply = reply.withTranslation(QStringLiteral("de"), QStringLiteral("Hallo"));
    // Replacing a text keeps its language where it was, so pl stays before de. The result is a new
    // reply; the one it was called on still says "Cześć".
    const TutorReply updated = reply.withTranslation(QStringLiteral("pl"), QStringLiteral("Hej"));
    EXPECT_EQ(updated.learnerTranslations.keys(), (QStringList{"pl", "de"}));
    EXPECT_EQ(*updated.learnerTranslations.find(QStringLiteral("pl")), QStringLiteral("Hej"));
    EXPECT_EQ(*reply.learnerTranslations.find(QStringLiteral("pl")), QStringLiteral("Cześć"));
}

TEST(TutorReplyTest, ACompleteCorrectionHasFormAndExplanation)
{
    // The form alone is not enough: the explanation must be there too. The application data
    // decoder asks the same of a turn that a training refers to.
    TutorReply reply{.correctionEnglishForm = QStringLiteral("I went.")};
    EXPECT_FALSE(reply.hasCompleteCorrection());
    reply.correctionExplanation = QStringLiteral("Past tense.");
    EXPECT_TRUE(reply.hasCompleteCorrection());
}

ConversationTurn exchange(const QString& id)
{
    return ConversationTurn{.id = id, .userMessage = QStringLiteral("hello")};
}

TEST(ConversationLedgerTest, ANewLedgerStartsAfterTheExchangeTurnsHeld)
{
    const TurnList turns{exchange(QStringLiteral("turn-1")),
                         ConversationTurn::dialectChangeMarker(QStringLiteral("variant-2"), QStringLiteral("x")),
                         exchange(QStringLiteral("turn-2"))};
    const ConversationLedger ledger = ConversationLedger::newFor(turns);
    // Two exchanges are held, so the next is number 3. The dialect change marker between them is
    // not counted, and a ledger without turns starts at 1.
    EXPECT_EQ(ledger.usageFromTurn(), 3);
    EXPECT_TRUE(ledger.usageTotal().isZero());
    EXPECT_EQ(ConversationLedger().usageFromTurn(), 1);
}

TEST(ConversationLedgerTest, CopiesAreNewLedgersThatKeepWhatIsNotGiven)
{
    const ConversationLedger ledger(ConversationLedger::Values{.historyWindowStart = 4, .usageFromTurn = 7});
    // Plain copying keeps the ledger's identity, whereas copyWith makes a new ledger even from an
    // empty argument. Code that uses isSameAs to notice changes relies on this difference.
    const ConversationLedger same = ledger;
    const ConversationLedger copy
        = ledger.copyWith({.lastSentHistoryTurns = 3, .usageTotal = ModelUsage{1, 0, 0, 0.0, 0}});
    EXPECT_TRUE(same.isSameAs(ledger));
    EXPECT_FALSE(copy.isSameAs(ledger));
    EXPECT_FALSE(ledger.copyWith({}).isSameAs(ledger));
    EXPECT_EQ(copy.historyWindowStart(), 4);
    EXPECT_EQ(copy.lastSentHistoryTurns(), 3);
    EXPECT_EQ(copy.usageFromTurn(), 7);
    EXPECT_EQ(copy.usageTotal().cacheHitTokens, 1);
    // The change was made in the copy, so the source ledger still has its default count.
    EXPECT_EQ(ledger.lastSentHistoryTurns(), 0);
}

TEST(ApplicationStateTest, EmptyHoldsTheDefaults)
{
    const ApplicationState state = ApplicationState::empty();
    EXPECT_FALSE(state.userConfiguration());
    EXPECT_TRUE(state.conversations().isEmpty());
    EXPECT_EQ(state.completedTurnCount(), 0);
    EXPECT_FALSE(state.uiLanguageScreenPassed());
    // Looking up a tutor the state doesn't know is no error. Lists come back empty, the greeting
    // index is 0, and the other lookups return nothing.
    EXPECT_TRUE(state.conversationFor(QStringLiteral("yaoshen")).isEmpty());
    EXPECT_EQ(state.greetingIndexFor(QStringLiteral("yaoshen")), 0);
    EXPECT_FALSE(state.trainingForSource(QStringLiteral("yaoshen"), QStringLiteral("turn-1")));
    EXPECT_FALSE(state.conversationLedgerFor(QStringLiteral("yaoshen")));
    EXPECT_FALSE(state.preConversationActivityFor(QStringLiteral("yaoshen")));
}

TEST(ApplicationStateTest, ClearFlagsWinOverGivenValues)
{
    const ApplicationState state
        = ApplicationState::empty().copyWith({.permissionInterruption = PermissionInterruption::microphone,
                                              .returnScreenId = QStringLiteral("onboarding/microphone")});
    EXPECT_EQ(state.permissionInterruption(), PermissionInterruption::microphone);

    // When a value and its clear flag are both given, the flag decides and the value is ignored.
    const ApplicationState cleared = state.copyWith({.permissionInterruption = PermissionInterruption::conversation,
                                                     .clearPermissionInterruption = true,
                                                     .returnScreenId = QStringLiteral("conversation/yaoshen"),
                                                     .clearReturnScreenId = true});
    EXPECT_FALSE(cleared.permissionInterruption());
    EXPECT_FALSE(cleared.returnScreenId());

    // Starts again from the first state, not from the cleared one, so the screen id is still there
    // to be kept.
    const ApplicationState kept = state.copyWith({.completedTurnCount = 3});
    EXPECT_EQ(kept.returnScreenId(), QStringLiteral("onboarding/microphone"));
    EXPECT_EQ(kept.completedTurnCount(), 3);
}

TEST(ApplicationStateTest, StatesAreImmutableAndCompareByIdentity)
{
    // These two are deliberately not const: they are changed after the state has been built from
    // them.
    OrderedMap<TurnList> conversations{{QStringLiteral("yaoshen"), TurnList{exchange(QStringLiteral("turn-1"))}}};
    TrainingsBySourceTurn trainings{{QStringLiteral("turn-1"), TrainingConversation{QStringLiteral("Practise"), {}}}};
    const ApplicationState state = ApplicationState::empty().copyWith(
        {.conversations = conversations,
         .trainingConversations = OrderedMap<TrainingsBySourceTurn>{{QStringLiteral("yaoshen"), trainings}},
         .greetingIndexes = OrderedMap<qint64>{{QStringLiteral("yaoshen"), 2}},
         .preConversationActivities
         = OrderedMap<QString>{{QStringLiteral("yaoshen"), QStringLiteral("I was reading.")}},
         .conversationLedgers = OrderedMap<ConversationLedger>{{QStringLiteral("yaoshen"), ConversationLedger()}}});

    // Changing what was given afterwards leaves the state alone.
    conversations.insertOrAssign(QStringLiteral("yaoshen"), TurnList{});
    trainings.remove(QStringLiteral("turn-1"));
    // Must hold before the training below is dereferenced.
    ASSERT_EQ(state.conversationFor(QStringLiteral("yaoshen")).size(), 1);
    EXPECT_EQ(state.trainingForSource(QStringLiteral("yaoshen"), QStringLiteral("turn-1"))->openingUserMessage,
              QStringLiteral("Practise"));
    EXPECT_EQ(state.greetingIndexFor(QStringLiteral("yaoshen")), 2);
    EXPECT_EQ(state.preConversationActivityFor(QStringLiteral("yaoshen")), QStringLiteral("I was reading."));

    const ApplicationState copy = state;
    EXPECT_TRUE(copy.isSameAs(state));
    EXPECT_FALSE(state.copyWith({}).isSameAs(state));
    // copyWith makes a new state but hands on the ledgers it was not asked to change, so their
    // identity survives from state to state.
    EXPECT_TRUE(state.copyWith({})
                    .conversationLedgerFor(QStringLiteral("yaoshen"))
                    ->isSameAs(*state.conversationLedgerFor(QStringLiteral("yaoshen"))));
}

TEST(ConversationContextTest, KindsAreToldApart)
{
    // The context is a variant. contextTutorId works for either kind, but the source turn exists
    // for trainings only.
    const ConversationContext main = MainConversationContext{QStringLiteral("yaoshen")};
    const ConversationContext training
        = TrainingConversationContext{QStringLiteral("tamsara"), QStringLiteral("turn-3")};
    EXPECT_TRUE(std::holds_alternative<MainConversationContext>(main));
    EXPECT_EQ(contextTutorId(main), QStringLiteral("yaoshen"));
    EXPECT_EQ(contextTutorId(training), QStringLiteral("tamsara"));
    EXPECT_EQ(std::get<TrainingConversationContext>(training).trainingSourceTurnId, QStringLiteral("turn-3"));
}

} // namespace
} // namespace kelmora::test
