/*
 * Tests the codec that turns the application state into a JSON file and back. Small helpers wrap a
 * fragment in an otherwise valid file, so each case shows just the part it is about. The rewrite
 * cases decode older or loose input and compare the bytes written again, while the failure cases
 * compare the full error text, path included. The remaining tests cover long conversations,
 * malformed JSON, repeated keys, broken Unicode and extreme numbers. Expected bytes depend on
 * member order, so a change in the writer's order shows up in many cases at once.
 */
#include "app/core/state/application_data_codec.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace kelmora::test {
namespace {

using json::Json;

// A file that can't be opened is reported by name, and the test goes on with empty bytes, so
// further failures after that one are just its consequence.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(KELMORA_FIXTURES_DIR "/application_data/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A file of the current version with the two required maps and whatever else is given.
QByteArray file(const char* members = "", const char* conversations = "{}", const char* trainings = "{}")
{
    // The members are spliced in after the trainings, so they must start with their own comma; an
    // empty string adds nothing. The arguments are plain C strings, and the result is a copy, so a
    // caller may pass constData() of a temporary.
    return QByteArray(R"({"version":5,"conversations":)") + conversations + R"(,"trainingConversations":)" + trainings
        + members + "}";
}

// A file whose tutor "yaoshen" holds the one turn.
QByteArray fileWithTurn(const char* turn)
{
    // Puts the text into the list as it stands. The turn doesn't have to be valid, which lets the
    // failure cases pass damaged ones.
    return QByteArray(R"({"version":5,"conversations":{"yaoshen":[)") + turn + R"(]},"trainingConversations":{}})";
}

// Returns the message of the error instead of letting it escape. A file that decodes gives a text
// that no case expects, so the comparison fails and says why. An exception that is no FormatError
// is not caught and fails the test by itself.
QString decodeFailure(const QByteArray& bytes)
{
    try {
        decodeApplicationData(bytes);
    } catch (const FormatError& error) {
        return error.message();
    }
    return QStringLiteral("(decoded)");
}

// One trip from stored bytes to the state and back to bytes, which shows both what was understood
// and how it is written now.
QByteArray reencoded(const QByteArray& bytes)
{
    return applicationDataBytes(decodeApplicationData(bytes));
}

TEST(ApplicationDataCodecTest, AFileTheAppWroteReadsBackToTheSameBytes)
{
    const QByteArray canonical = fixture(QStringLiteral("canonical.json"));
    const ApplicationState state = decodeApplicationData(canonical);

    // Comparing bytes covers what comparing values would miss: the order of members, the form of
    // numbers and the line break at the end.
    EXPECT_EQ(applicationDataBytes(state), canonical);
    // A second trip makes sure that what the app writes is itself read back without drift.
    EXPECT_EQ(applicationDataBytes(decodeApplicationData(applicationDataBytes(state))), canonical);

    ASSERT_TRUE(state.userConfiguration());
    EXPECT_EQ(state.userConfiguration()->currentEnglishDialect, EnglishDialect::uk);
    EXPECT_EQ(state.userConfiguration()->userProfile->name, QStringLiteral("Zoë"));
    // The order of the file is kept, not sorted; sorted keys would put tamsara first.
    EXPECT_EQ(state.conversations().keys(), (QStringList{"yaoshen", "tamsara"}));
    const TurnList turns = state.conversationFor(QStringLiteral("yaoshen"));
    // The marker counts as a turn here. The size must hold before the turns are read by index.
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].inputChannel, LearnerInputChannel::speech);
    EXPECT_EQ(turns[0].tutorReply.learnerTranslations.keys(), (QStringList{"pl", "zh_Hant"}));
    EXPECT_EQ(turns[0].tutorReply.learnerGoal, LearnerGoal::sortThoughts);
    EXPECT_EQ(turns[0].tutorReply.dialectDifferences[1].kind, DialectDifferenceKind::spelling);
    EXPECT_TRUE(turns[1].isDialectChangeMarker());
    // A natural correction is checked because the reader falls back to grammar, so a lost kind
    // would otherwise go unnoticed.
    EXPECT_EQ(state.conversationFor(QStringLiteral("tamsara"))[0].tutorReply.correctionKind, CorrectionKind::natural);
    EXPECT_EQ(state.conversationLedgerFor(QStringLiteral("yaoshen"))->usageLastTurn().costUsd, 3.0);
    EXPECT_EQ(state.trainingForSource(QStringLiteral("yaoshen"), QStringLiteral("turn-1"))->turns.size(), 1);
    EXPECT_EQ(state.completedTurnCount(), 4);
    EXPECT_EQ(state.permissionInterruption(), PermissionInterruption::speechRecognition);
    EXPECT_TRUE(state.uiLanguageScreenPassed());
}

TEST(ApplicationDataCodecTest, TheLaunchDebugMapNeverReachesTheFile)
{
    const QByteArray canonical = fixture(QStringLiteral("canonical.json"));
    const ApplicationState state = decodeApplicationData(canonical);
    // The map lives in the state only. Both states must give the same bytes, so the writer has to
    // leave it out without a trace such as a null member.
    const ApplicationState withMap
        = state.copyWith({.debug = Json{{"OnboardingScreen.presentation", "summary"}, {"ConversationScreen.x", 3}}});

    EXPECT_EQ(applicationDataBytes(withMap), canonical);
    EXPECT_FALSE(state.debug());
    // Not even a file that names the map hands one over.
    EXPECT_FALSE(decodeApplicationData(file(R"(,"debug":{"OnboardingScreen.presentation":"summary"})")).debug());
}

TEST(ApplicationDataCodecTest, TheEmptyStateHasItsFixedForm)
{
    // Unset single values are written as null and empty maps and lists as empty ones, but the
    // language screen flag and the ledgers are left out altogether. The file ends in a line break.
    EXPECT_EQ(
        applicationDataBytes(ApplicationState::empty()),
        QByteArray(R"({"version":5,"userConfiguration":null,"completedTurnCount":0,"permissionInterruption":null,)"
                   R"("returnScreenId":null,"greetingIndexes":{},"preConversationActivities":{},)"
                   R"("dialectCardWordKeys":[],"conversations":{},"trainingConversations":{}})"
                   "\n"));
}

// One stored file and the bytes expected after decoding and encoding it. The pair differs wherever
// the reader drops, trims, renames or moves something.
struct RewriteCase {
    // Used as the test's name, so it has to be unique within the group and free of spaces and
    // punctuation.
    const char* name;
    QByteArray stored;
    QByteArray written; // the same file as the app writes it again
};

class RewriteTest : public ::testing::TestWithParam<RewriteCase> { };

// Older keys give way to newer ones. A "polishTranslation" lands under "pl", and since it is
// placed first, later "learnerTranslations" may replace its text but not its place: {"de", "pl"}
// comes out as pl, de. For the explanation, "correctionPolishExplanation" comes before
// "correction". Members the state has no use for are dropped without an error.
TEST_P(RewriteTest, ReadsOlderAndLooseFormsAndWritesTheCurrentOne)
{
    // The line break is added here, so the cases don't repeat it. std::string is used because the
    // test library prints it as readable text when the two differ.
    EXPECT_EQ(reencoded(GetParam().stored).toStdString(), (GetParam().written + "\n").toStdString());
}

// What the writer puts between the screen id and the conversations when no greetings, activities
// or word keys are held.
const QByteArray emptyRest = R"(,"greetingIndexes":{},"preConversationActivities":{},"dialectCardWordKeys":[])";

// The expected file around one turn. The turn has to be given in the writer's own form, with nulls
// where the writer puts them, since it is compared byte by byte.
QByteArray writtenWithTurn(const char* turn)
{
    return QByteArray(R"({"version":5,"userConfiguration":null,"completedTurnCount":0,"permissionInterruption":null,)"
                      R"("returnScreenId":null)")
        + emptyRest + R"(,"conversations":{"yaoshen":[)" + turn + R"(]},"trainingConversations":{}})";
}

// The members go between the screen id and the conversations, where the writer has them, and must
// start with a comma. This differs from file(), which adds them at the end, because the reader
// accepts them in either place.
QByteArray writtenWith(const char* members)
{
    return QByteArray(R"({"version":5,"userConfiguration":null,"completedTurnCount":0,"permissionInterruption":null,)"
                      R"("returnScreenId":null)")
        + members + R"(,"conversations":{},"trainingConversations":{}})";
}

// Ledgers are read without errors. A ledger that is no object gets the defaults; counts that are
// negative, text, 2.0 or 9223372036854775808, one above the largest qint64, become 0, and
// usageFromTurn becomes 1. Negative costs and costs beyond a double, such as 1e400 or 400 nines,
// become 0.0, while good neighbours such as completionTokens 9 are kept. A marker keeps its id and
// text even when its reply is 5. Where a key is repeated, the first value is not even checked:
// neither 7 as a conversation nor -1 as an index is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    ::testing::Values(
        RewriteCase{
            "PolishTranslationGoesUnderPl",
            fileWithTurn(
                R"({"id":"turn-1","userMessage":"Hi","tutorReply":{"reply":"Hello","polishTranslation":"Cześć"}})"),
            writtenWithTurn(
                R"({"id":"turn-1","variantChange":null,"userMessage":"Hi","tutorReply":{"reply":"Hello",)"
                R"("learnerTranslations":{"pl":"Cześć"},"correctionKind":null,"correctionEnglishForm":null,)"
                R"("correctionExplanation":null}})")},
        RewriteCase{
            "TranslationsOverrideTheOlderKey",
            fileWithTurn(R"({"id":"turn-1","userMessage":"Hi","tutorReply":{"reply":"Hello","polishTranslation":"Old",)"
                         R"("learnerTranslations":{"de":"Hallo","pl":"Nowe"}}})"),
            writtenWithTurn(R"({"id":"turn-1","variantChange":null,"userMessage":"Hi","tutorReply":{"reply":"Hello",)"
                            R"("learnerTranslations":{"pl":"Nowe","de":"Hallo"},"correctionKind":null,)"
                            R"("correctionEnglishForm":null,"correctionExplanation":null}})")},
        RewriteCase{
            "LearnerTranslationWinsOverPolishTranslation",
            fileWithTurn(R"({"id":"turn-1","userMessage":"Hi","tutorReply":{"reply":"Hello","learnerTranslation":"A",)"
                         R"("polishTranslation":"B"}})"),
            writtenWithTurn(R"({"id":"turn-1","variantChange":null,"userMessage":"Hi","tutorReply":{"reply":"Hello",)"
                            R"("learnerTranslations":{"pl":"A"},"correctionKind":null,"correctionEnglishForm":null,)"
                            R"("correctionExplanation":null}})")},
        RewriteCase{
            "OlderExplanationKeyIsWrittenWithItsKind",
            fileWithTurn(
                R"({"id":"turn-1","userMessage":"I goed","tutorReply":{"reply":"Ok","correctionEnglishForm":"I went",)"
                R"("correction":"Past tense"}})"),
            writtenWithTurn(
                R"({"id":"turn-1","variantChange":null,"userMessage":"I goed","tutorReply":{"reply":"Ok",)"
                R"("correctionKind":"grammar","correctionEnglishForm":"I went","correctionExplanation":"Past tense"}})")},
        RewriteCase{
            "PolishExplanationKeyComesBeforeCorrection",
            fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"Ok","correctionEnglishForm":"y",)"
                         R"("correctionPolishExplanation":"first","correction":"second","correctionKind":"natural"}})"),
            writtenWithTurn(
                R"({"id":"turn-1","variantChange":null,"userMessage":"x","tutorReply":{"reply":"Ok",)"
                R"("correctionKind":"natural","correctionEnglishForm":"y","correctionExplanation":"first"}})")},
        RewriteCase{
            "NoCorrectionFormMeansNoKind",
            fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"Ok","correctionKind":"natural",)"
                         R"("correctionExplanation":"why"}})"),
            writtenWithTurn(R"({"id":"turn-1","variantChange":null,"userMessage":"x","tutorReply":{"reply":"Ok",)"
                            R"("correctionKind":null,"correctionEnglishForm":null,"correctionExplanation":"why"}})")},
        RewriteCase{
            "LooseReplyMembers",
            fileWithTurn(
                R"({"id":"turn-1","userMessage":"x","inputChannel":"Speech","tutorReply":{"reply":"Ok",)"
                R"("topicNotes":{"mainMatter":"  tea ","explored":"  ","earlierTopics":[" a ",3,"","b"]},)"
                R"("move":"  ","goalEvidence":" seen ","errorScan":["a|b",1],"learnerGoal":" Vent ",)"
                R"("topicChanged":"yes","dialectDifferences":[{"americanEnglishForm":"fall","britishEnglishForm":"autumn",)"
                R"("kind":"Spelling","polishExplanation":"Jesień.","englishExplanation":null}]}})"),
            writtenWithTurn(
                R"({"id":"turn-1","variantChange":null,"userMessage":"x","tutorReply":{"reply":"Ok",)"
                R"("correctionKind":null,"correctionEnglishForm":null,"correctionExplanation":null,)"
                R"("dialectDifferences":[{"americanEnglishForm":"fall","britishEnglishForm":"autumn","kind":"word",)"
                R"("meaningSentence":"Jesień."}],"topicNotes":{"mainMatter":"tea","explored":null,)"
                R"("earlierTopics":["a","b"],"usedStories":[]},"learnerGoal":"vent","goalEvidence":"seen"}})")},
        RewriteCase{
            "AMarkerKeepsOnlyItsIdAndText",
            fileWithTurn(R"({"id":"variant-1","variantChange":"A → B","userMessage":"ignored","inputChannel":"speech",)"
                         R"("tutorReply":5})"),
            writtenWithTurn(R"({"id":"variant-1","variantChange":"A → B","userMessage":"","tutorReply":{"reply":"",)"
                            R"("correctionKind":null,"correctionEnglishForm":null,"correctionExplanation":null}})")},
        RewriteCase{
            "FalseFlagsAndNullMapsDisappear",
            file(R"(,"uiLanguageScreenPassed":"true","greetingIndexes":null,"preConversationActivities":null,)"
                 R"("conversationLedgers":{},"dialectCardWordKeys":null,"completedTurnCount":null,"unknown":[1])"),
            writtenWith(R"(,"greetingIndexes":{},"preConversationActivities":{},"dialectCardWordKeys":[])")},
        // As json::decode reads a key written twice: the last value, in the place of the first.
        RewriteCase{
            "AKeyWrittenTwiceKeepsItsLastValueInItsFirstPlace",
            file(R"(,"greetingIndexes":{"a":-1,"b":2,"a":3})", R"({"yaoshen":7,"tamsara":[],"yaoshen":[]})"),
            QByteArray(
                R"({"version":5,"userConfiguration":null,"completedTurnCount":0,"permissionInterruption":null,)"
                R"("returnScreenId":null,"greetingIndexes":{"a":3,"b":2},"preConversationActivities":{},)"
                R"("dialectCardWordKeys":[],"conversations":{"yaoshen":[],"tamsara":[]},"trainingConversations":{}})")},
        RewriteCase{
            "ATranslationWrittenTwiceKeepsItsLastText",
            fileWithTurn(R"({"id":"turn-1","userMessage":"Hi","tutorReply":{"reply":"Hello",)"
                         R"("learnerTranslations":{"pl":1,"de":"Hallo","pl":"Nowe"}}})"),
            writtenWithTurn(R"({"id":"turn-1","variantChange":null,"userMessage":"Hi","tutorReply":{"reply":"Hello",)"
                            R"("learnerTranslations":{"pl":"Nowe","de":"Hallo"},"correctionKind":null,)"
                            R"("correctionEnglishForm":null,"correctionExplanation":null}})")},
        RewriteCase{"AnEmptyTrainingTutorIsDropped", file("", "{}", R"({"yaoshen":{}})"),
                    writtenWith(R"(,"greetingIndexes":{},"preConversationActivities":{},"dialectCardWordKeys":[])")},
        RewriteCase{
            "LedgersAreReadLeniently",
            file(
                R"(,"conversationLedgers":{"a":[1],"b":{"historyWindowStart":-4,"lastSentHistoryTurns":2.0,)"
                R"("usageFromTurn":0,"lastRequestInputTokens":9223372036854775808,"lastRequestInputChars":7,)"
                R"("usageTotal":{"cacheHitTokens":-1,"cacheMissTokens":"5","completionTokens":9,"costUsd":-2,"unpricedCalls":1},)"
                R"("usageLastTurn":{"costUsd":3},"usageOpenExchange":[]}})"),
            writtenWith(
                R"(,"greetingIndexes":{},"preConversationActivities":{},"conversationLedgers":{)"
                R"("a":{"historyWindowStart":0,"lastSentHistoryTurns":0,)"
                R"("usageTotal":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":0,"costUsd":0.0,"unpricedCalls":0},)"
                R"("usageLastTurn":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":0,"costUsd":0.0,"unpricedCalls":0},)"
                R"("usageOpenExchange":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":0,"costUsd":0.0,"unpricedCalls":0},)"
                R"("usageFromTurn":1,"lastRequestInputTokens":0,"lastRequestInputChars":0},)"
                R"("b":{"historyWindowStart":0,"lastSentHistoryTurns":0,)"
                R"("usageTotal":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":9,"costUsd":0.0,"unpricedCalls":1},)"
                R"("usageLastTurn":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":0,"costUsd":3.0,"unpricedCalls":0},)"
                R"("usageOpenExchange":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":0,"costUsd":0.0,"unpricedCalls":0},)"
                R"("usageFromTurn":1,"lastRequestInputTokens":0,"lastRequestInputChars":7}},"dialectCardWordKeys":[])")},
        RewriteCase{
            "CostsBeyondADoubleReadAsZero",
            file(QByteArray(R"(,"conversationLedgers":{"a":{"usageTotal":{"costUsd":1e400,"completionTokens":1}, )"
                            R"("usageLastTurn":{"costUsd":-1E+999},"usageOpenExchange":{"costUsd":)"
                            + QByteArray(400, '9')
                            + R"(}, )"
                              R"("historyWindowStart":1e-400,"lastSentHistoryTurns":0.5e400}})")
                     .constData()),
            writtenWith(
                R"(,"greetingIndexes":{},"preConversationActivities":{},"conversationLedgers":{)"
                R"("a":{"historyWindowStart":0,"lastSentHistoryTurns":0,)"
                R"("usageTotal":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":1,"costUsd":0.0,"unpricedCalls":0},)"
                R"("usageLastTurn":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":0,"costUsd":0.0,"unpricedCalls":0},)"
                R"("usageOpenExchange":{"cacheHitTokens":0,"cacheMissTokens":0,"completionTokens":0,"costUsd":0.0,"unpricedCalls":0},)"
                R"("usageFromTurn":1,"lastRequestInputTokens":0,"lastRequestInputChars":0}},"dialectCardWordKeys":[])")}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged file and the message it must be refused with. Reader and table belong together:
// rewording a message or changing the order of the checks breaks the cases.
struct FailureCase {
    const char* name;
    // Many of these files have more than one thing missing. The message then shows which check
    // comes first.
    QByteArray bytes;
    // The whole text in UTF-8, compared exactly and not just searched for a part.
    const char* message;
};

class DecodeFailureTest : public ::testing::TestWithParam<FailureCase> { };

TEST_P(DecodeFailureTest, NamesWhereTheFileIsDamaged)
{
    EXPECT_EQ(decodeFailure(GetParam().bytes), QString::fromUtf8(GetParam().message));
}

// Members come without a leading comma, because they open the configuration object. The temporary
// array lives until file() has copied it.
QByteArray fileWithConfiguration(const char* members)
{
    return file((QByteArray(R"(,"userConfiguration":{)") + members + "}").constData());
}

// A turn with both an English form and an explanation, the least that makes it a valid source for
// a training. The correction kind is left out, so it is not required for that.
const char* const corrected
    = R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","correctionEnglishForm":"y","correctionExplanation":"z"}})";

// The version is checked before the maps: {"version":4} lacks both of them and is still refused
// for its version. A whole float such as 5.0 is no integer, and neither is a number beyond qint64
// or beyond a double. Conversations and trainings are required, while the other members may be
// absent. Greeting indexes and activities name their key in the path, but a bad word key is
// reported against the list without its position. Names of interruptions must match in case, so
// "Microphone" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Root, DecodeFailureTest,
    ::testing::Values(
        FailureCase{"RootNotObject", "[]", "$ must be an object"},
        FailureCase{"VersionMissing", R"({"conversations":{},"trainingConversations":{}})",
                    "$.version must be an integer"},
        FailureCase{"VersionFour", R"({"version":4})", "Unsupported application data version: 4"},
        FailureCase{"VersionNegative", R"({"version":-5})", "Unsupported application data version: -5"},
        FailureCase{"VersionWholeFloat", R"({"version":5.0})", "$.version must be an integer"},
        FailureCase{"VersionBeyondInt64", R"({"version":9223372036854775808})", "$.version must be an integer"},
        FailureCase{"VersionBeyondDouble", R"({"version":1e400})", "$.version must be an integer"},
        FailureCase{"NoConversations", R"({"version":5,"trainingConversations":{}})",
                    "$.conversations must be an object"},
        FailureCase{"ConversationsList", R"({"version":5,"conversations":[],"trainingConversations":{}})",
                    "$.conversations must be an object"},
        FailureCase{"NoTrainings", R"({"version":5,"conversations":{}})", "$.trainingConversations must be an object"},
        FailureCase{"CountNegative", file(R"(,"completedTurnCount":-1)"), "$.completedTurnCount must not be negative"},
        FailureCase{"CountText", file(R"(,"completedTurnCount":"3")"), "$.completedTurnCount must be an integer"},
        FailureCase{"CountBeyondInt64", file(R"(,"completedTurnCount":18446744073709551616)"),
                    "$.completedTurnCount must be an integer"},
        FailureCase{"GreetingIndexNegative", file(R"(,"greetingIndexes":{"yaoshen":-1})"),
                    "$.greetingIndexes.yaoshen must not be negative"},
        FailureCase{"GreetingIndexesList", file(R"(,"greetingIndexes":[])"), "$.greetingIndexes must be an object"},
        FailureCase{"ActivityNumber", file(R"(,"preConversationActivities":{"tamsara":7})"),
                    "$.preConversationActivities.tamsara must be a string"},
        FailureCase{"LedgersList", file(R"(,"conversationLedgers":[])"), "$.conversationLedgers must be an object"},
        FailureCase{"WordKeysObject", file(R"(,"dialectCardWordKeys":{})"), "$.dialectCardWordKeys must be a list"},
        FailureCase{"WordKeyNumber", file(R"(,"dialectCardWordKeys":["a",1])"),
                    "$.dialectCardWordKeys must be a string"},
        FailureCase{"InterruptionUnknown", file(R"(,"permissionInterruption":"Microphone")"),
                    "$.permissionInterruption contains an unknown value: Microphone"},
        FailureCase{"InterruptionNumber", file(R"(,"permissionInterruption":1)"),
                    "$.permissionInterruption must be a string"},
        FailureCase{"ReturnScreenNumber", file(R"(,"returnScreenId":1)"), "$.returnScreenId must be a string"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the loose members of a reply, the configuration is strict: an unknown dialect or level
// and a flag given as text are errors, not defaults. The dialect and the speech input setup are
// required. Voices may be missing but must be text when present. The voice and profile cases have
// no setup either and yet report their own fault, so the setup is checked after them. In
// "SetupFlagText" the other two flags are missing as well, and the microphone flag is the one
// named.
INSTANTIATE_TEST_SUITE_P(
    Configuration, DecodeFailureTest,
    ::testing::Values(
        FailureCase{"NotObject", file(R"(,"userConfiguration":true)"), "$.userConfiguration must be an object"},
        FailureCase{"DialectUnknown", fileWithConfiguration(R"("currentEnglishDialect":"en-GB")"),
                    "$.userConfiguration.currentEnglishDialect contains an unknown value: en-GB"},
        FailureCase{"DialectMissing", fileWithConfiguration(R"("usFemaleVoiceId":"v")"),
                    "$.userConfiguration.currentEnglishDialect must be a string"},
        FailureCase{"VoiceNumber", fileWithConfiguration(R"("currentEnglishDialect":"uk","ukMaleVoiceId":3)"),
                    "$.userConfiguration.ukMaleVoiceId must be a string"},
        FailureCase{"ProfileList", fileWithConfiguration(R"("currentEnglishDialect":"uk","userProfile":[])"),
                    "$.userConfiguration.userProfile must be an object"},
        FailureCase{
            "ProfileLevelUnknown",
            fileWithConfiguration(R"("currentEnglishDialect":"uk","userProfile":{"name":"","englishLevel":"expert"})"),
            "$.userConfiguration.userProfile.englishLevel contains an unknown value: expert"},
        FailureCase{"ProfileNameMissing",
                    fileWithConfiguration(R"("currentEnglishDialect":"uk","userProfile":{"englishLevel":"advanced"})"),
                    "$.userConfiguration.userProfile.name must be a string"},
        FailureCase{"SetupMissing", fileWithConfiguration(R"("currentEnglishDialect":"uk")"),
                    "$.userConfiguration.speechInputSetup must be an object"},
        FailureCase{
            "SetupFlagMissing",
            fileWithConfiguration(R"("currentEnglishDialect":"uk","speechInputSetup":{"microphoneConfirmed":true,)"
                                  R"("usSpeechRecognitionConfirmed":false})"),
            "$.userConfiguration.speechInputSetup.ukSpeechRecognitionConfirmed must be a boolean"},
        FailureCase{
            "SetupFlagText",
            fileWithConfiguration(R"("currentEnglishDialect":"uk","speechInputSetup":{"microphoneConfirmed":"true"})"),
            "$.userConfiguration.speechInputSetup.microphoneConfirmed must be a boolean"}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths carry the tutor id and the turn's index, but a bad card is named without its position, and
// a conversation that is no list without its tutor. Old keys are reported under their current
// names: a number in "polishTranslation" is blamed on learnerTranslation, and "correction" on
// correctionExplanation. The reply's type is checked before the id, and the id before the message.
// A marker needs an id but no reply. The number -2e308 is valid JSON beyond a double's range, so
// it gives the error for a wrong type, not a syntax error.
INSTANTIATE_TEST_SUITE_P(
    Turns, DecodeFailureTest,
    ::testing::Values(
        FailureCase{"EmptyTutorId", file("", R"({"":[]})"), "Conversation tutor id must not be empty"},
        FailureCase{"ConversationNotList", file("", R"({"yaoshen":{}})"), "$.conversations must be a list"},
        FailureCase{"TurnNotObject", file("", R"({"yaoshen":[7]})"), "$.conversations.yaoshen[0] must be an object"},
        FailureCase{"SecondTurnIndexed", file("", R"({"yaoshen":[{"id":"variant-1","variantChange":"m"},[]]})"),
                    "$.conversations.yaoshen[1] must be an object"},
        FailureCase{"VariantNumber", fileWithTurn(R"({"variantChange":1})"),
                    "$.conversations.yaoshen[0].variantChange must be a string"},
        FailureCase{"MarkerWithoutId", fileWithTurn(R"({"variantChange":"m","id":""})"),
                    "$.conversations.yaoshen[0].id must be a non-empty string"},
        FailureCase{"ReplyCheckedBeforeId", fileWithTurn(R"({"userMessage":"x"})"),
                    "$.conversations.yaoshen[0].tutorReply must be an object"},
        FailureCase{"IdNumber", fileWithTurn(R"({"id":1,"tutorReply":{}})"),
                    "$.conversations.yaoshen[0].id must be a non-empty string"},
        FailureCase{"MessageMissing", fileWithTurn(R"({"id":"turn-1","tutorReply":{}})"),
                    "$.conversations.yaoshen[0].userMessage must be a string"},
        FailureCase{"ReplyTextMissing", fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{}})"),
                    "$.conversations.yaoshen[0].tutorReply.reply must be a string"},
        FailureCase{
            "OlderTranslationNumber",
            fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","polishTranslation":1}})"),
            "$.conversations.yaoshen[0].tutorReply.learnerTranslation must be a string"},
        FailureCase{
            "TranslationsList",
            fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","learnerTranslations":[]}})"),
            "$.conversations.yaoshen[0].tutorReply.learnerTranslations must be an object"},
        FailureCase{
            "TranslationEmptyLanguage",
            fileWithTurn(
                R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","learnerTranslations":{"":"a"}}})"),
            "$.conversations.yaoshen[0].tutorReply.learnerTranslations has an empty language"},
        FailureCase{
            "TranslationNumber",
            fileWithTurn(
                R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","learnerTranslations":{"de":2}}})"),
            "$.conversations.yaoshen[0].tutorReply.learnerTranslations.de must be a string"},
        FailureCase{
            "FormNumber",
            fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","correctionEnglishForm":1}})"),
            "$.conversations.yaoshen[0].tutorReply.correctionEnglishForm must be a string"},
        FailureCase{"OlderExplanationNumber",
                    fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","correction":false}})"),
                    "$.conversations.yaoshen[0].tutorReply.correctionExplanation must be a string"},
        FailureCase{
            "CardsObject",
            fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","dialectDifferences":{}}})"),
            "$.conversations.yaoshen[0].tutorReply.dialectDifferences must be a list"},
        FailureCase{
            "CardNotObject",
            fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","dialectDifferences":[1]}})"),
            "$.conversations.yaoshen[0].tutorReply.dialectDifferences must be an object"},
        FailureCase{"CardWithoutMeaning",
                    fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","dialectDifferences":[)"
                                 R"({"americanEnglishForm":"a","britishEnglishForm":"b"}]}})"),
                    "$.conversations.yaoshen[0].tutorReply.dialectDifferences.meaningSentence must be a string"},
        FailureCase{"CardBritishMissing",
                    fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","dialectDifferences":[)"
                                 R"({"americanEnglishForm":"a"}]}})"),
                    "$.conversations.yaoshen[0].tutorReply.dialectDifferences.britishEnglishForm must be a string"},
        FailureCase{"CardExplanationNumber",
                    fileWithTurn(R"({"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","dialectDifferences":[)"
                                 R"({"americanEnglishForm":"a","britishEnglishForm":"b","meaningSentence":"m",)"
                                 R"("englishExplanation":2}]}})"),
                    "$.conversations.yaoshen[0].tutorReply.dialectDifferences.englishExplanation must be a string"},
        FailureCase{"TextBeyondDouble",
                    fileWithTurn(R"({"id":"turn-1","userMessage":-2e308,"tutorReply":{"reply":"r"}})"),
                    "$.conversations.yaoshen[0].userMessage must be a string"}),
    [](const auto& info) { return std::string(info.param.name); });

// A training must point to a turn in the same tutor's conversation with a complete correction. A
// missing turn, a marker, a turn without an explanation and a turn of another tutor all give the
// same message. The cases about the training's own content therefore need the corrected turn in
// the conversation, or this check would refuse the file first. Paths below a training carry
// neither tutor, source nor index. "EmptyTutorId" is used in another group too, which works
// because the group's name comes before it in the test's name.
INSTANTIATE_TEST_SUITE_P(
    Trainings, DecodeFailureTest,
    ::testing::Values(
        FailureCase{"EmptyTutorId", file("", "{}", R"({"":{}})"), "Training tutor id must not be empty"},
        FailureCase{"TutorEntryList", file("", "{}", R"({"yaoshen":[]})"), "$.trainingConversations must be an object"},
        FailureCase{"EmptySourceId", file("", "{}", R"({"yaoshen":{"":{}}})"),
                    "Training source turn id must not be empty"},
        FailureCase{"SourceNotInConversation", file("", "{}", R"({"yaoshen":{"turn-1":{"turns":[]}}})"),
                    "Training source turn must have a complete correction"},
        FailureCase{"SourceIsAMarker",
                    file("", R"({"yaoshen":[{"id":"variant-1","variantChange":"m"}]})",
                         R"({"yaoshen":{"variant-1":{"turns":[]}}})"),
                    "Training source turn must have a complete correction"},
        FailureCase{
            "SourceWithoutExplanation",
            file(
                "",
                R"({"yaoshen":[{"id":"turn-1","userMessage":"x","tutorReply":{"reply":"r","correctionEnglishForm":"y"}}]})",
                R"({"yaoshen":{"turn-1":{"turns":[]}}})"),
            "Training source turn must have a complete correction"},
        FailureCase{"SourceOfAnotherTutor",
                    file("", (QByteArray(R"({"tamsara":[)") + corrected + "]}").constData(),
                         R"({"yaoshen":{"turn-1":{"turns":[]}}})"),
                    "Training source turn must have a complete correction"},
        FailureCase{
            "TrainingNotObject",
            file("", (QByteArray(R"({"yaoshen":[)") + corrected + "]}").constData(), R"({"yaoshen":{"turn-1":[]}})"),
            "$.trainingConversations must be an object"},
        FailureCase{"OpeningNumber",
                    file("", (QByteArray(R"({"yaoshen":[)") + corrected + "]}").constData(),
                         R"({"yaoshen":{"turn-1":{"openingUserMessage":1,"turns":[]}}})"),
                    "$.trainingConversations.openingUserMessage must be a string"},
        FailureCase{
            "TurnsMissing",
            file("", (QByteArray(R"({"yaoshen":[)") + corrected + "]}").constData(), R"({"yaoshen":{"turn-1":{}}})"),
            "$.trainingConversations.turns must be a list"},
        FailureCase{
            "TrainingTurnBroken",
            file("", (QByteArray(R"({"yaoshen":[)") + corrected + "]}").constData(),
                 R"({"yaoshen":{"turn-1":{"turns":[{"id":"turn-2","userMessage":"x","tutorReply":{"reply":3}}]}}})"),
            "$.trainingConversations.turns.tutorReply.reply must be a string"}),
    [](const auto& info) { return std::string(info.param.name); });

// A long conversation is read in runs of turns side by side: it comes out in order, and of several
// damaged turns the first in the file is the one named, wherever the runs start.
TEST(ApplicationDataCodecTest, ALongConversationReadsInOrderAndNamesItsFirstDamagedTurn)
{
    // Numbered from 0 here, unlike the turns of other tests, so a turn's number is also its index
    // and the index in an error path.
    constexpr int turns = 5'000;
    // Builds the list and puts the given text in place of the turn with that number. The number is
    // a position in the file; the order of the entries in the argument plays no part.
    const auto conversation = [&](std::initializer_list<std::pair<int, const char*>> damaged) {
        QByteArray list = "[";
        for (int number = 0; number < turns; ++number) {
            const auto found = std::find_if(damaged.begin(), damaged.end(),
                                            [number](const auto& entry) { return entry.first == number; });
            // The comma goes before each turn but the first, so the list stays valid JSON with any
            // turn replaced, the last one included.
            list += (number ? "," : "")
                + (found != damaged.end() ? QByteArray(found->second)
                                          : R"({"id":"turn-)" + QByteArray::number(number)
                           + R"(","userMessage":"Hi","tutorReply":{"reply":"Hello"}})");
        }
        return file("", (R"({"yaoshen":)" + list + "]}").constData());
    };
    const ApplicationState loaded = decodeApplicationData(conversation({}));
    // A reference into the loaded state, which has to outlive it.
    const TurnList& read = *loaded.conversations().find(QStringLiteral("yaoshen"));
    // Guards the indexing below and shows that no turn was lost or read twice where two runs meet.
    ASSERT_EQ(read.size(), turns);
    for (int number = 0; number < turns; ++number)
        ASSERT_EQ(read[number].id, QStringLiteral("turn-%1").arg(number));

    // The two kinds of damage give different messages, so the result tells which turn was reported
    // even apart from its index.
    const char* noId = R"({"userMessage":"Hi","tutorReply":{"reply":"Hello"}})";
    const char* numberMessage = R"({"id":"x","userMessage":7,"tutorReply":{"reply":"Hello"}})";
    // The damaged turns are far apart. Whichever of them is met first while reading, the one with
    // the lower index must be reported.
    EXPECT_EQ(decodeFailure(conversation({{1'500, noId}, {4'100, numberMessage}})),
              QStringLiteral("$.conversations.yaoshen[1500].id must be a non-empty string"));
    // Here the damaged turns are ten apart and given in reverse. Turn 1020 is still the one named,
    // since its place in the file decides.
    EXPECT_EQ(decodeFailure(conversation({{1'030, numberMessage}, {1'020, noId}})),
              QStringLiteral("$.conversations.yaoshen[1020].id must be a non-empty string"));
    // Damage in the very last turn must not slip through at the end of the last run.
    EXPECT_EQ(decodeFailure(conversation({{4'999, numberMessage}})),
              QStringLiteral("$.conversations.yaoshen[4999].userMessage must be a string"));
}

TEST(ApplicationDataCodecTest, TextThatIsNotJsonIsAFormatErrorWithTheParsersReason)
{
    // In order: an object cut short, no input at all, a byte C3 that starts a two-byte UTF-8
    // character but is followed by 28, and an escaped surrogate without its partner. In the last
    // case the number alone would give a version error, as in "VersionBeyondDouble", but the text
    // also breaks off, and the syntax error has to win.
    const QByteArray cases[] = {
        "{\"version\":5,",
        "",
        "{\"version\":5,\"conversations\":{\"yaoshen\":[]},\"trainingConversations\":{},\"x\":\"\xC3\x28\"}",
        "{\"version\":5,\"conversations\":{},\"trainingConversations\":{},\"x\":\"\\uD800\"}",
        "{\"version\":1e400,\"conversations\":{", // a too large number and a real syntax error
    };
    for (const QByteArray& bytes : cases) {
        // Written out instead of using decodeFailure, since the type of the exception is part of
        // what is checked.
        try {
            decodeApplicationData(bytes);
            ADD_FAILURE() << "decoded: " << bytes.toStdString();
        } catch (const json::ParseError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Application data is not valid JSON: ")))
                << error.message().toStdString();
            // The fixed beginning is 36 characters long, so more than 40 means that the parser's
            // own reason follows it.
            EXPECT_GT(error.message().size(), 40);
        }
    }
}

// Inputs the fuzzer found: a NUL byte ended the JSON codec's input early, so a damaged file read
// as the JSON before it; numbers beyond a double that are not JSON numbers at all (leading
// zeros, a trailing letter) must not pass as such numbers.
TEST(ApplicationDataCodecTest, FuzzFindingsAreRefusedAsNotJson)
{
    for (const char* name : {"number_then_nul.json", "file_then_nul_and_more.json", "leading_zeros_beyond_double.json",
                             "number_beyond_double_then_letter.json"}) {
        try {
            // The inputs are read from files, which keeps a NUL byte intact; a C string passed
            // through file() would end at it.
            decodeApplicationData(fixture(QStringLiteral("fuzz_findings/") + QLatin1StringView(name)));
            ADD_FAILURE() << name << " decoded";
        } catch (const json::ParseError& error) {
            // The name is added to the message because all four inputs share this one check.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Application data is not valid JSON: "))) << name;
        }
    }
}

TEST(ApplicationDataCodecTest, AKeyWrittenTwiceInALargeObjectKeepsItsLastValueInItsFirstPlace)
{
    // The first value of t0 is negative, which would be refused as a greeting index. The file must
    // still decode, because a later value replaces it before it is checked.
    QByteArray indexes = R"({"t0":-1)";
    QStringList keys{QStringLiteral("t0")};
    // Twenty different keys, against two in the small case among the rewrites. The list of
    // expected keys grows alongside in the same order.
    for (int index = 1; index < 20; ++index) {
        indexes += ",\"t" + QByteArray::number(index) + "\":" + QByteArray::number(index);
        keys.append(QStringLiteral("t%1").arg(index));
    }
    // Repeats the first key and the last one. t0 must stay in front with 7 although it is written
    // again at the far end, and t19, now repeated after t0, must keep its place with 8.
    indexes += R"(,"t0":7,"t19":8})";
    const ApplicationState state = decodeApplicationData(file((",\"greetingIndexes\":" + indexes).constData()));
    // Compares the whole key list, so a repeated key that was added a second time or moved would
    // fail here.
    EXPECT_EQ(state.greetingIndexes().keys(), keys);
    EXPECT_EQ(state.greetingIndexFor(QStringLiteral("t0")), 7);
    EXPECT_EQ(state.greetingIndexFor(QStringLiteral("t19")), 8);
}

TEST(ApplicationDataCodecTest, TheUiLanguageFlagIsOnlyTheLiteralTrue)
{
    EXPECT_TRUE(decodeApplicationData(file(R"(,"uiLanguageScreenPassed":true)")).uiLanguageScreenPassed());
    // Text, a number and a missing member all read as false without an error. The flags of the
    // speech input setup are stricter and refuse such values.
    for (const char* members : {R"(,"uiLanguageScreenPassed":"true")", R"(,"uiLanguageScreenPassed":1)", ""})
        EXPECT_FALSE(decodeApplicationData(file(members)).uiLanguageScreenPassed()) << members;
}

TEST(ApplicationDataCodecTest, WrittenTextIsAlwaysValidUtf8)
{
    // The two halves of a surrogate pair with a letter between them, so neither has a partner and
    // neither can be written as UTF-8. The text is used as a key, as a message and as a screen id,
    // because each of these has to be repaired.
    const QString loneSurrogates = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDE00);
    const ApplicationState state = ApplicationState::empty().copyWith(
        {.conversations
         = OrderedMap<TurnList>{{loneSurrogates,
                                 TurnList{ConversationTurn{.id = QStringLiteral("turn-1"),
                                                           .userMessage = loneSurrogates,
                                                           .tutorReply = {.reply = QStringLiteral("ok")}}}}},
         .returnScreenId = loneSurrogates});
    const QByteArray bytes = applicationDataBytes(state);
    EXPECT_TRUE(QByteArrayView(bytes).isValidUtf8());
    const ApplicationState loaded = decodeApplicationData(bytes);
    // Each lone half becomes one replacement character U+FFFD, and the letters around them stay.
    const QString replaced = QString::fromUtf16(u"a\uFFFDb\uFFFD");
    EXPECT_EQ(loaded.returnScreenId(), replaced);
    // The tutor's id was repaired in the same way, so the conversation is found under the replaced
    // text.
    EXPECT_EQ(loaded.conversationFor(replaced).first().userMessage, replaced);
    // After the first writing nothing is left to repair, so a second one gives the same bytes.
    EXPECT_EQ(applicationDataBytes(loaded), bytes);
}

TEST(ApplicationDataCodecTest, TextAndCostsAreWrittenAsTheJsonCodecWritesThem)
{
    QString tricky;
    // All of ASCII, including the control characters, the quotation mark and the backslash, which
    // JSON requires to be escaped.
    for (char16_t unit = 0; unit < 0x80; ++unit)
        tricky += QChar(unit);
    // Adds accented letters, a character outside the basic plane, a line separator and a slash.
    // The two surrogates at the end are in the wrong order, low before high, so they don't form a
    // pair.
    tricky += QString::fromUtf16(u"zażółć 日本 \U0001F600 \u2028\u00A0\uFEFF/") + QChar(0xDC00) + QChar(0xD800);
    // Covers a short fraction, numbers that may need an exponent, a whole number that must keep
    // its ".0", and the largest and smallest positive doubles.
    const double costs[] = {0.1,
                            1e-7,
                            123456.789,
                            1e21,
                            3.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min()};
    OrderedMap<ConversationLedger> ledgers;
    // Keyed by the cost as text. QString::number gives six significant digits by default, which is
    // enough to keep these seven apart; two costs with the same text would overwrite each other.
    for (double cost : costs)
        ledgers.insertOrAssign(QString::number(cost),
                               ConversationLedger(ConversationLedger::Values{.usageTotal = {.costUsd = cost}}));
    const QByteArray bytes = applicationDataBytes(
        ApplicationState::empty().copyWith({.conversationLedgers = ledgers, .returnScreenId = tricky}));

    // json::encode serves as the reference. The comma after the value is part of the search, so a
    // longer text or number that merely starts the same way doesn't pass.
    EXPECT_TRUE(bytes.contains("\"returnScreenId\":" + json::encode(Json(json::toUtf8(tricky))) + ','));
    for (double cost : costs)
        EXPECT_TRUE(bytes.contains("\"costUsd\":" + json::encode(Json(cost)) + ',')) << cost;
    // Compared with the text after its own trip through UTF-8, not with the original, because the
    // lone surrogates don't survive that conversion.
    EXPECT_EQ(decodeApplicationData(bytes).returnScreenId(), json::toQString(json::toUtf8(tricky)));
}

TEST(ApplicationDataCodecTest, CostsThatAreNotFiniteAreWrittenAsZero)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // JSON has no way to write an infinity or a NaN, so each of the three usages gets one of the
    // values that would otherwise spoil the file.
    const ConversationLedger ledger(ConversationLedger::Values{.usageTotal = {.costUsd = infinity},
                                                               .usageLastTurn = {.costUsd = std::nan("")},
                                                               .usageOpenExchange = {.costUsd = -infinity}});
    const ApplicationState state = ApplicationState::empty().copyWith(
        {.conversationLedgers = OrderedMap<ConversationLedger>{{QStringLiteral("a"), ledger}}});
    // Decoding is part of the check: a bare "inf" or "nan" in the bytes would be refused here as
    // invalid JSON.
    const ApplicationState loaded = decodeApplicationData(applicationDataBytes(state));
    // Takes a copy of the ledger, so it doesn't matter how long the looked-up result lives.
    const ConversationLedger read = *loaded.conversationLedgerFor(QStringLiteral("a"));
    EXPECT_EQ(read.usageTotal().costUsd, 0.0);
    EXPECT_EQ(read.usageLastTurn().costUsd, 0.0);
    EXPECT_EQ(read.usageOpenExchange().costUsd, 0.0);
}

TEST(ApplicationDataCodecTest, LargestCountsSurviveTheRoundTrip)
{
    // A double can't hold 9223372036854775807 exactly, so the test fails if a count passes through
    // floating point on its way out or back.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const ModelUsage usage{largest, largest, largest, std::numeric_limits<double>::max(), largest};
    // Adding the usage to itself stops at the largest values instead of overflowing. The total
    // therefore equals the usage again, which is what the loaded ledger is compared with.
    const ConversationLedger ledger(ConversationLedger::Values{
        .historyWindowStart = largest, .usageTotal = usage + usage, .usageFromTurn = largest});
    const ApplicationState state = ApplicationState::empty().copyWith(
        {.greetingIndexes = OrderedMap<qint64>{{QStringLiteral("a"), largest}},
         .conversationLedgers = OrderedMap<ConversationLedger>{{QStringLiteral("a"), ledger}},
         .completedTurnCount = largest});
    const ApplicationState loaded = decodeApplicationData(applicationDataBytes(state));
    // The count, the greeting index and the ledger's members are checked one by one because they
    // differ in strictness: the first two are refused when out of range, while the ledger's fall
    // back to a default, which would look like a successful read.
    EXPECT_EQ(loaded.completedTurnCount(), largest);
    EXPECT_EQ(loaded.greetingIndexFor(QStringLiteral("a")), largest);
    EXPECT_EQ(loaded.conversationLedgerFor(QStringLiteral("a"))->usageTotal(), usage);
    EXPECT_EQ(loaded.conversationLedgerFor(QStringLiteral("a"))->usageFromTurn(), largest);
}

} // namespace
} // namespace kelmora::test
