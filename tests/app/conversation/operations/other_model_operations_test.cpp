/*
 * Checks the model operations other than the tutor's reply: translation, name extraction,
 * transcript repair, dialect detection and paragraph splitting. In the fixture tests, scripted
 * answers are used up in order across calls and retries, so the request and record counts show how
 * many attempts a run made. The operations differ in how they report failure: translation and name
 * extraction throw, while repair, detection and splitting return a result that carries the error.
 * The suite names are aliases of one fixture, and each test starts with a new service, clock and
 * set of recorders.
 */
#include "app/conversation/operations/profile_name_extraction.h"
#include "app/conversation/operations/transcript_repair_operation.h"
#include "app/conversation/prompts/translation_instruction.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/support/qt_printers.h"

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Relies on the system message being the first one; userContent takes the last.
QString systemContent(const json::Json& body)
{
    return json::toQString(body["messages"][0]["content"].get<std::string>());
}
QString userContent(const json::Json& body)
{
    return json::toQString(body["messages"].back()["content"].get<std::string>());
}

using TranslationTest = ModelOperationsTest;

// Input and output are treated differently: the text to translate is trimmed before it is sent,
// but the translation keeps its outer spaces, and an empty one is accepted rather than retried.
TEST_F(TranslationTest, TheTranslationIsReturnedAsTheModelWroteIt)
{
    answerAll({answer(uR"({"translation":"  Cześć!  "})"_s), answer(uR"({"translation":""})"_s)});
    EXPECT_EQ(settle(operations.translateTutorText(u"  Hello!  "_s, {})), u"  Cześć!  "_s);
    EXPECT_EQ(settle(operations.translateTutorText(u"Hi"_s, {})), QString());

    const json::Json body = requestBody(0);
    EXPECT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(systemContent(body), tutorTranslationInstruction(Locale(u"pl"_s)));
    EXPECT_EQ(userContent(body), u"Hello!"_s);
    // Two successful calls leave no record, since only failed attempts reach this recorder.
    EXPECT_TRUE(recorder.records.isEmpty());
}

TEST_F(TranslationTest, AnUnreadableAnswerIsRetriedAndItsLastErrorThrown)
{
    // Three ways to be unreadable: a number where a string belongs, text that is not JSON, and an
    // object with the wrong key.
    answerAll({answer(uR"({"translation":5})"_s), answer(u"Cześć"_s), answer(uR"({"text":"Cześć"})"_s)});
    auto failed = failureOfSettled(operations.translateTutorText(u"Hello"_s, {}));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code(), u"invalid_tutor_translation"_s);
    // The error describes the last attempt, not the first: both the content and the request id
    // below belong to the third answer.
    EXPECT_EQ(failed->failure().candidateContent, uR"({"text":"Cześć"})"_s);
    EXPECT_EQ(failed->failure().httpStatus, 200);
    EXPECT_EQ(failed->failure().operation, u"tutor_translation"_s);
    EXPECT_EQ(failed->failure().requestId, json::toQString(requestBody(2)["request_id"].get<std::string>()));
    EXPECT_TRUE(failed->failure().rawProviderResponse);
    // An invalid translation carries no instruction for the model on how to mend its answer,
    // unlike a rejected tutor reply.
    EXPECT_FALSE(failed->failure().repairInstruction);
    EXPECT_EQ(failed->failure().languageModel, u"deepseek-flash"_s);
    EXPECT_EQ(service.requests().size(), 3);
    ASSERT_EQ(recorder.records.size(), 3);
    EXPECT_EQ(recorder.records[0].parseResult, u"rejected:invalid_tutor_translation"_s);
}

// The first call uses two answers, the 502 and the translation. The second call gets the 404 and
// stops there, so the total of three requests proves that it was not retried.
TEST_F(TranslationTest, AServiceErrorMidwayIsRetriedAndAClientErrorIsNot)
{
    answerAll({LoopbackResponse::json(502, R"({"error":"gateway"})"), answer(uR"({"translation":"Cześć"})"_s),
               LoopbackResponse::json(404, R"({"error":"gone"})")});
    EXPECT_EQ(settle(operations.translateTutorText(u"Hello"_s, {})), u"Cześć"_s);
    // The call succeeded, yet its failed first attempt stays on record.
    ASSERT_EQ(recorder.records.size(), 1);
    EXPECT_EQ(recorder.records[0].errorCode, u"http_502"_s);
    EXPECT_EQ(recorder.records[0].gatewayStatus, 502);

    auto refused = failureOfSettled(operations.translateTutorText(u"Hello"_s, {}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), u"http_404"_s);
    EXPECT_EQ(service.requests().size(), 3);
}

// Both checks come before the network. Blank text gives a LanguageModelException, but a missing
// language lets the StateError through as it is, where repair and detection turn it into a failed
// result.
TEST_F(TranslationTest, BlankTextOrNoLanguageFailsBeforeAnyRequest)
{
    auto blank = failureOfSettled(operations.translateTutorText(u" \n"_s, {}));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->code(), u"invalid_input"_s);
    learnerLanguage.reset();
    EXPECT_THROW(settle(operations.translateTutorText(u"Hello"_s, {})), StateError);
    EXPECT_TRUE(service.requests().isEmpty());
}

using NameExtractionTest = ModelOperationsTest;

// The sentence is trimmed before it is sent and the name before it is returned, while the stored
// raw response keeps the spaces the model wrote.
TEST_F(NameExtractionTest, ANameIsTrimmedAndRecordedAsAccepted)
{
    answerAll({answer(uR"({"value":"  Zoë "})"_s)});
    EXPECT_EQ(settle(operations.extractName(u"  I am Zoë "_s, {})), u"Zoë"_s);

    const json::Json body = requestBody(0);
    EXPECT_EQ(systemContent(body), profileNameExtractionInstruction);
    EXPECT_TRUE(profileNameExtractionInstruction.startsWith(
        u"Extract only the learner's name from the supplied sentence. Return only a JSON object with exactly one key named value."_s));
    EXPECT_TRUE(profileNameExtractionInstruction.contains(uR"(as {"value":"..."}, without correcting)"_s));
    EXPECT_EQ(userContent(body), u"I am Zoë"_s);
    ASSERT_EQ(profileStore.accepted.size(), 1);
    EXPECT_EQ(profileStore.accepted[0].input, u"I am Zoë"_s);
    EXPECT_EQ(profileStore.accepted[0].rawModelResponse, uR"({"value":"  Zoë "})"_s);
    EXPECT_EQ(profileStore.accepted[0].llmStage, u"profile_name"_s);
    EXPECT_EQ(profileStore.accepted[0].gatewayResponseStatus, 200);
    EXPECT_TRUE(profileStore.saved.isEmpty());
}

// A null value is a valid answer meaning that no name was found: the call returns nothing, does
// not retry and saves one diagnostic.
TEST_F(NameExtractionTest, NoNameLeavesARejectionDiagnosticWhoseFailureIsIgnored)
{
    answerAll({answer(uR"({"value":null})"_s)});
    EXPECT_EQ(settle(operations.extractName(u"hmm"_s, {})), std::nullopt);
    ASSERT_EQ(profileStore.saved.size(), 1);
    EXPECT_EQ(profileStore.saved[0].reason, u"name_absent_or_ambiguous"_s);
    EXPECT_EQ(profileStore.saved[0].input, u"hmm"_s);
    EXPECT_EQ(profileStore.saved[0].rawModelResponse, uR"({"value":null})"_s);
    EXPECT_EQ(profileStore.saved[0].requestId, json::toQString(requestBody(0)["request_id"].get<std::string>()));

    // The single scripted answer serves this call too. The store now throws, and the learner's
    // result must not change because of it.
    profileStore.failSaves = true;
    EXPECT_EQ(settle(operations.extractName(u"hmm"_s, {})), std::nullopt);
}

// A blank name, a wrong key and a number are each retried, unlike null, which ends the run at
// once.
TEST_F(NameExtractionTest, UnusableAnswersAreRetriedInTheirOwnRecorderThenThrown)
{
    answerAll({answer(uR"({"value":"  "})"_s), answer(uR"({"name":"Ann"})"_s), answer(uR"({"value":7})"_s)});
    auto failed = failureOfSettled(operations.extractName(u"Ann"_s, {}));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code(), u"invalid_profile_extraction"_s);
    // Attempts of this operation go to the profile store, so the general recorder has to stay
    // empty.
    EXPECT_EQ(profileStore.attempts.size(), 3);
    EXPECT_EQ(profileStore.attempts[0].first, u"Ann"_s);
    EXPECT_TRUE(recorder.records.isEmpty());
    // One diagnostic for the whole run, built from the last answer, beside one attempt record for
    // each try.
    ASSERT_EQ(profileStore.saved.size(), 1);
    EXPECT_EQ(profileStore.saved[0].reason, u"invalid_profile_extraction"_s);
    EXPECT_EQ(profileStore.saved[0].rawModelResponse, uR"({"value":7})"_s);
    EXPECT_EQ(profileStore.saved[0].llmStage, u"profile_name"_s);
    EXPECT_EQ(profileStore.saved[0].gatewayResponseStatus, 200);

    auto blank = failureOfSettled(operations.extractName(u"  "_s, {}));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->code(), u"invalid_input"_s);
    // Still three, because the blank input was refused before a request was made.
    EXPECT_EQ(service.requests().size(), 3);
}

// Case and punctuation around words count as formatting, but an apostrophe inside a word is part
// of it: "dont" and "don't" are different words. A digit and its spelled-out number differ as
// well. The Polish case needs case folding beyond ASCII, since "Zażółć" and "ZAŻÓŁĆ" must be
// equal.
TEST(TranscriptRepairDifference, ComparesWordsThenCharacters)
{
    struct Case {
        QString raw;
        QString display;
        TranscriptRepairDifferenceClass expected;
    };
    const QList<Case> cases{
        {u"i went home"_s, u"i went home"_s, TranscriptRepairDifferenceClass::none},
        {u"i went home"_s, u"I went home."_s, TranscriptRepairDifferenceClass::formattingOnly},
        {u"I don't know"_s, u"I, don't know!"_s, TranscriptRepairDifferenceClass::formattingOnly},
        {u"i went home"_s, u"I went house."_s, TranscriptRepairDifferenceClass::wordSequenceChanged},
        {u"I dont know"_s, u"I don't know"_s, TranscriptRepairDifferenceClass::wordSequenceChanged},
        {u"Zażółć gęślą"_s, u"ZAŻÓŁĆ, gęślą"_s, TranscriptRepairDifferenceClass::formattingOnly},
        {u"it costs 5 euro"_s, u"it costs five euro"_s, TranscriptRepairDifferenceClass::wordSequenceChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        EXPECT_EQ(transcriptRepairDifferenceClass(c.raw, c.display), c.expected);
    }
}

using TranscriptRepairTest = ModelOperationsTest;

// The filter puts back a learner's grammar mistake that the model has corrected, so the mistake
// stays visible. For "she like cats" the model writes "She likes cats.", and the result is "She
// like cats."
TEST_F(TranscriptRepairTest, TheRepairIsFilteredAndClassified)
{
    answerAll({answer(uR"({"displayTranscript":" She likes cats. "})"_s),
               answer(uR"({"displayTranscript":"I went to the bark."})"_s)});
    const TranscriptRepairResult filtered = settle(operations.repair(
        TranscriptRepairRequest{.rawTranscript = u" she like cats "_s, .finalizationId = u"stt-1"_s}, {}));
    EXPECT_EQ(filtered.displayTranscript, u"She like cats."_s);
    EXPECT_EQ(filtered.status, TranscriptRepairStatus::applied);
    // The class compares the raw text with the filtered one. Against the unfiltered answer, "like"
    // and "likes" would have counted as a changed word.
    EXPECT_EQ(filtered.differenceClass, TranscriptRepairDifferenceClass::formattingOnly);
    EXPECT_EQ(filtered.filterReverts, (QList<TranscriptRepairReversion>{{u"R1"_s, u"like"_s, u"likes"_s}}));
    EXPECT_FALSE(filtered.errorCode);
    ASSERT_TRUE(filtered.providerTrace);
    EXPECT_EQ(filtered.providerTrace->stage, u"transcript_repair"_s);
    EXPECT_EQ(filtered.providerTrace->gatewayStatus, 200);
    EXPECT_EQ(filtered.providerTrace->requestId, json::toQString(requestBody(0)["request_id"].get<std::string>()));
    // A successful run keeps its status and request id but not the whole provider response; a
    // failed run keeps that too.
    EXPECT_FALSE(filtered.providerTrace->rawProviderResponse);
    EXPECT_TRUE(userContent(requestBody(0)).contains(u"she like cats"_s));

    // The filter does not undo every change: "bark" for "park" stays in the text, and the class is
    // what tells the caller that a word is different.
    const TranscriptRepairResult changed
        = settle(operations.repair(TranscriptRepairRequest{.rawTranscript = u"i went to the park"_s}, {}));
    EXPECT_EQ(changed.displayTranscript, u"I went to the bark."_s);
    EXPECT_EQ(changed.differenceClass, TranscriptRepairDifferenceClass::wordSequenceChanged);
}

// A failed repair still gives the learner a usable text, namely the trimmed raw transcript,
// together with an error code.
TEST_F(TranscriptRepairTest, FailedRunsFallBackToTheRawTranscript)
{
    // Rejected in turn for an extra key, a blank transcript and an array in place of an object.
    answerAll({answer(uR"({"displayTranscript":"Hi.","note":"fixed"})"_s), answer(uR"({"displayTranscript":" "})"_s),
               answer(uR"(["Hi."])"_s)});
    const TranscriptRepairResult fallback
        = settle(operations.repair(TranscriptRepairRequest{.rawTranscript = u" hi "_s}, {}));
    EXPECT_EQ(fallback.displayTranscript, u"hi"_s);
    EXPECT_EQ(fallback.status, TranscriptRepairStatus::fallbackRaw);
    EXPECT_EQ(fallback.differenceClass, TranscriptRepairDifferenceClass::processingFailed);
    EXPECT_EQ(fallback.errorCode, u"invalid_transcript_repair"_s);
    ASSERT_TRUE(fallback.providerTrace);
    EXPECT_EQ(fallback.providerTrace->stage, u"transcript_repair"_s);
    EXPECT_EQ(fallback.providerTrace->gatewayStatus, 200);
    EXPECT_TRUE(fallback.providerTrace->rawProviderResponse);
    EXPECT_TRUE(fallback.filterReverts.isEmpty());
    EXPECT_EQ(service.requests().size(), 3);
    EXPECT_EQ(recorder.records.size(), 3);

    // Without a language each attempt fails before its request. The record count rises from 3 to
    // 6, so the retries still run, while the request count stays at 3.
    learnerLanguage.reset();
    const TranscriptRepairResult noLanguage
        = settle(operations.repair(TranscriptRepairRequest{.rawTranscript = u"hi"_s}, {}));
    EXPECT_EQ(noLanguage.errorCode, u"unexpected_transcript_repair_failure"_s);
    EXPECT_EQ(noLanguage.providerTrace->stage, u"transcript_repair"_s);
    EXPECT_EQ(recorder.records.size(), 6);
    EXPECT_EQ(recorder.records.last().errorCode, u"unknown_failure"_s);
    EXPECT_EQ(service.requests().size(), 3);

    // Blank input is thrown rather than returned, as there is no raw text to fall back to.
    auto blank = failureOfSettled(operations.repair(TranscriptRepairRequest{.rawTranscript = u" "_s}, {}));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->code(), u"invalid_input"_s);
}

using DialectDetectionTest = ModelOperationsTest;

// One spoken message whose "trunk" is the word the tests look for in the request.
DialectDetectionRequest detectionRequest()
{
    return DialectDetectionRequest{.messages = {{LearnerInputChannel::speech, u"I put it in the trunk."_s}}};
}

// The array passes through without a check of its entries, so the stray 7 survives and judging the
// pairs is left to the caller. The expected text has "us" before "gb", so the order of keys must
// be kept too.
TEST_F(DialectDetectionTest, ThePairsComeBackUnjudged)
{
    answerAll({answer(uR"({"pairs":[{"us":"trunk","gb":"boot"},7]})"_s), answer(uR"({"pairs":[]})"_s)});
    const DialectDetectionResult found = settle(operations.detect(detectionRequest(), {}));
    ASSERT_TRUE(std::holds_alternative<DialectDetectionSucceeded>(found));
    EXPECT_EQ(json::encode(std::get<DialectDetectionSucceeded>(found).pairs), R"([{"us":"trunk","gb":"boot"},7])");
    EXPECT_TRUE(userContent(requestBody(0)).contains(u"trunk"_s));

    // An empty array is a success with nothing found, not a failure.
    const DialectDetectionResult none = settle(operations.detect(detectionRequest(), {}));
    ASSERT_TRUE(std::holds_alternative<DialectDetectionSucceeded>(none));
    EXPECT_TRUE(std::get<DialectDetectionSucceeded>(none).pairs.empty());
}

TEST_F(DialectDetectionTest, FailuresAreResults)
{
    // An object where the array belongs is rejected. The one answer is repeated, so it serves all
    // three attempts.
    answerAll({answer(uR"({"pairs":{}})"_s)});
    const DialectDetectionResult rejected = settle(operations.detect(detectionRequest(), {}));
    ASSERT_TRUE(std::holds_alternative<DialectDetectionFailed>(rejected));
    const auto& failed = std::get<DialectDetectionFailed>(rejected);
    EXPECT_EQ(failed.exception.code(), u"invalid_dialect_detection"_s);
    EXPECT_EQ(failed.attempts, 3);

    // A missing language is also tried three times and comes back as a failed result, with the
    // StateError wrapped under its own code.
    learnerLanguage.reset();
    const DialectDetectionResult noLanguage = settle(operations.detect(detectionRequest(), {}));
    ASSERT_TRUE(std::holds_alternative<DialectDetectionFailed>(noLanguage));
    EXPECT_EQ(std::get<DialectDetectionFailed>(noLanguage).exception.code(), u"unexpected_dialect_detection_failure"_s);
    EXPECT_EQ(std::get<DialectDetectionFailed>(noLanguage).attempts, 3);
}

using ParagraphSplitOperationTest = ModelOperationsTest;

// Has no punctuation at all, so each full stop or break in a result was put there by the split.
const QString dictated = u"so yesterday I went to the market then I met my friend Anna we talked about the summer"_s;

// The model names only the opening words of sentences and paragraphs, and the operation edits the
// learner's own text at those places. The model therefore has no way to reword it.
TEST_F(ParagraphSplitOperationTest, AnswersAreAppliedOrLeaveTheTextUnchanged)
{
    answerAll(
        {answer(uR"({"sentenceStarts":["then I met","we talked about"],"paragraphStarts":["we talked about"]})"_s),
         answer(uR"({"sentenceStarts":[],"paragraphStarts":[]})"_s),
         answer(uR"({"paragraphStarts":["no such words"]})"_s)});
    const ParagraphSplitResult applied = settle(operations.split(dictated, {}));
    EXPECT_EQ(applied.status, ParagraphSplitStatus::applied);
    // Each matched start gets a full stop before it and a capital letter. "we talked about" is in
    // both lists, so it also gets a blank line, which makes two sentence ends and one break. No
    // full stop is added at the very end.
    EXPECT_EQ(applied.text,
              u"so yesterday I went to the market. Then I met my friend Anna.\n\nWe talked about the summer"_s);
    EXPECT_EQ(applied.sentenceEndsInserted, 2);
    EXPECT_EQ(applied.paragraphBreaks, 1);
    EXPECT_FALSE(applied.errorCode);
    ASSERT_TRUE(applied.providerTrace);
    EXPECT_EQ(applied.providerTrace->stage, u"paragraph_split"_s);

    const ParagraphSplitResult empty = settle(operations.split(dictated, {}));
    EXPECT_EQ(empty.status, ParagraphSplitStatus::unchanged);
    EXPECT_EQ(empty.errorCode, u"empty_paragraph_starts"_s);
    EXPECT_EQ(empty.text, dictated);

    // This answer has no sentenceStarts key and is still read; the start that matches nothing is
    // what leaves the text alone. An answer without paragraphStarts is invalid, as the next test
    // shows.
    const ParagraphSplitResult unmatched = settle(operations.split(dictated, {}));
    EXPECT_EQ(unmatched.status, ParagraphSplitStatus::unchanged);
    EXPECT_EQ(unmatched.errorCode, u"no_matching_paragraph_start"_s);
    EXPECT_EQ(unmatched.sentenceEndsInserted, 0);
}

// An unreadable answer fails at once with the text unchanged, and the count of one request shows
// that there is no second attempt.
TEST_F(ParagraphSplitOperationTest, OneAttemptOnlyAndFiveSecondsAPhase)
{
    answerAll({answer(uR"({"sentenceStarts":[]})"_s), LoopbackResponse::silence()});
    const ParagraphSplitResult unreadable = settle(operations.split(dictated, {}));
    EXPECT_EQ(unreadable.status, ParagraphSplitStatus::failed);
    EXPECT_EQ(unreadable.errorCode, u"invalid_paragraph_split"_s);
    EXPECT_EQ(unreadable.text, dictated);
    EXPECT_EQ(service.requests().size(), 1);

    const std::chrono::milliseconds start = clock.monotonicNow();
    const ParagraphSplitResult timedOut = settle(operations.split(dictated, {}));
    EXPECT_EQ(timedOut.status, ParagraphSplitStatus::failed);
    EXPECT_EQ(timedOut.errorCode, u"worker_timeout"_s);
    EXPECT_EQ(timedOut.text, dictated);
    EXPECT_EQ(timedOut.paragraphBreaks, 0);
    ASSERT_TRUE(timedOut.providerTrace);
    EXPECT_EQ(timedOut.providerTrace->stage, u"paragraph_split"_s);
    // No response arrived, so there is no status to report, though the trace still names the
    // stage.
    EXPECT_FALSE(timedOut.providerTrace->gatewayStatus);
    // The clock moves in steps of 2 s, so a limit of 5 s is passed at the third step, at 6 s. A
    // longer limit or a second attempt would go beyond that.
    EXPECT_LE(clock.monotonicNow() - start, std::chrono::seconds(6));
    EXPECT_EQ(service.requests().size(), 2);
}

} // namespace
} // namespace kelmora::test
