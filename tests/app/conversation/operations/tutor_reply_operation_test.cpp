/*
 * Drives the tutor reply operation against a loopback model service and checks what it sends,
 * returns and reports. A test queues answers for first calls with answerAll and, where a repair is
 * expected, routes other answers to requests that carry the repair lead. It then settles one call
 * through reply() or failure() and looks at the recorded requests and the evidence. The service
 * keeps its requests for the whole test, so the checks count from a noted size or expect an exact
 * total. A rejected first answer leads to one repair call, while a first call that fails outright
 * is reported as it is.
 */
#include "app/conversation/operations/tutor_reply_contract.h"
#include "app/conversation/operations/tutor_reply_correction_instruction.h"
#include "app/texts/tutor_catalog.h"
#include "base/text.h"
#include "tests/app/conversation/operations/model_operations_fixture.h"
#include "tests/support/qt_printers.h"

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Used in two roles: as the key under which repair answers are routed, and as the start of the
// system message that a repair request is expected to carry. If the wording in the operation
// changes, both roles break together, so this text has to match it exactly, down to the space at
// the end.
const QString repairLead
    = u"Repair the supplied candidate into one valid Tutor reply JSON object. Return JSON only. "_s;

// A complete answer with a correction pair and the persona notes. It is also the raw material for
// the prose-prefixed case and the cut connection, so it has to stay acceptable by itself, or those
// tests would fail for a different reason.
const QString good = uR"({"reply":"What did you see there?","correctionEnglishForm":"I went to the park yesterday.",)"
                     uR"("correctionExplanation":"Czas przeszły.","correctionKind":"grammar","learnerGoal":"chat",)"
                     uR"("goalEvidence":"small talk","topicChanged":false,"mainMatter":"the park","explored":null,)"
                     uR"("earlierTopics":[],"usedStories":[],"move":"ask","errorScan":["go|tense"]})"_s;
// Holds just the three basic keys and no notes. Any learner goal or topic note found on a repaired
// reply must therefore come from the rejected answer.
const QString goodRepair = uR"({"reply":"Tell me more.","correctionEnglishForm":null,"correctionExplanation":null})"_s;

class TutorReplyOperationTest : public ModelOperationsTest {
protected:
    // The kind of prompt context decides the mode: the main conversation gets a greeting, training
    // gets the corrected turn it is built on. Tutor, profile and learner text are the same in
    // both, so a difference in the result comes from the context.
    TutorReplyRequest request(bool training = false) const
    {
        TutorReplyRequest built;
        built.tutor = tutorCatalog().first();
        built.userProfile = {u"Ann"_s, EnglishLevel::intermediate};
        built.learnerText = u"I go to the park yesterday."_s;
        if (!training) {
            built.promptContext = MainConversationPromptContext{.greeting = u"Hello, Ann!"_s};
            return built;
        }
        ConversationTurn source;
        source.id = u"turn-1"_s;
        source.userMessage = u"I go yesterday."_s;
        source.tutorReply.reply = u"Nice."_s;
        source.tutorReply.correctionEnglishForm = u"I went yesterday."_s;
        source.tutorReply.correctionExplanation = u"Czas przeszły."_s;
        built.promptContext = TrainingConversationPromptContext{.sourceTurn = source};
        return built;
    }

    TutorReply reply(bool training = false)
    {
        return settle(operations.createTutorReplyRequest(request(training), LlmCallContext{}));
    }
    // Works with the main conversation request only; the result is empty when the call succeeded,
    // so callers assert it before they read it.
    std::optional<LanguageModelException> failure()
    {
        return failureOfSettled(operations.createTutorReplyRequest(request(), LlmCallContext{}));
    }
};

TEST_F(TutorReplyOperationTest, AGoodAnswerIsOneCallWithItsEvidence)
{
    // White space before the object and a sentence after it are both tolerated. Prose in front of
    // the object is not, as the first case of the repair test shows.
    answerAll({answer(u"  "_s + good + u"\nThat is all."_s)});
    const TutorReply accepted = reply();

    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(accepted.reply, u"What did you see there?"_s);
    EXPECT_EQ(accepted.correctionEnglishForm, u"I went to the park yesterday."_s);
    EXPECT_EQ(accepted.correctionKind, CorrectionKind::grammar);
    EXPECT_EQ(accepted.move, u"ask"_s);
    EXPECT_EQ(accepted.learnerGoal, LearnerGoal::chat);
    ASSERT_TRUE(operations.lastTutorReplyEvidence());
    const TutorReplyProviderEvidence& evidence = *operations.lastTutorReplyEvidence();
    EXPECT_EQ(evidence.operation, u"tutor_initial"_s);
    EXPECT_EQ(evidence.httpStatus, 200);
    EXPECT_EQ(evidence.languageModel, u"deepseek-flash"_s);
    // The id in the evidence is compared with the one in the body that was really sent, so a
    // logged reply can be matched to its request.
    EXPECT_EQ(evidence.requestId, json::toQString(requestBody(0)["request_id"].get<std::string>()));
    // The evidence holds the whole provider body, with the text around the JSON object still in
    // it, not the parsed or shortened form.
    EXPECT_EQ(evidence.rawProviderResponse, QString::fromUtf8(completionOf(u"  "_s + good + u"\nThat is all."_s)));
    // The reply is a single question with nothing before it, so there is nothing to split off and
    // no earlier wording to keep.
    EXPECT_FALSE(evidence.questionParagraphChanged);
    EXPECT_FALSE(evidence.replyBeforeGuard);
}

TEST_F(TutorReplyOperationTest, ThePersonaReplysClosingQuestionsGetTheirOwnParagraph)
{
    answerAll({answer(uR"({"reply":"I love parks. What did you see?","correctionEnglishForm":null,)"
                      uR"("correctionExplanation":null})"_s)});
    const TutorReply accepted = reply();
    EXPECT_EQ(accepted.reply, u"I love parks.\n\nWhat did you see?"_s);
    const TutorReplyProviderEvidence& evidence = *operations.lastTutorReplyEvidence();
    EXPECT_TRUE(evidence.questionParagraphChanged);
    // The wording before the split stays in the evidence, because the accepted reply holds only
    // the changed text.
    EXPECT_EQ(evidence.replyBeforeGuard, u"I love parks. What did you see?"_s);
}

TEST_F(TutorReplyOperationTest, EachRejectionIsRepairedOnceWithItsInstruction)
{
    // The instruction for a half-filled correction pair depends on the language, unlike the two
    // constants. The comparison below holds only while the fixture's learner language yields the
    // same text as pl.
    const QString pair = tutorReplyCorrectionRepairInstructionFor(Locale(u"pl"_s));
    struct Case {
        QString first;
        QString instruction;
    };
    // In order: prose before the object, an unknown key, a missing closing brace, an empty reply,
    // and an English form without its explanation. The first three are faults of shape, the fourth
    // is a fault of a text field, and the last breaks the rule that form and explanation come as a
    // pair.
    const QList<Case> cases{
        {u"Here you go: "_s + good, TutorReplyRepairInstructions::shape},
        {uR"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"tone":"warm"})"_s,
         TutorReplyRepairInstructions::shape},
        {uR"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null)"_s,
         TutorReplyRepairInstructions::shape},
        {uR"({"reply":"","correctionEnglishForm":null,"correctionExplanation":null})"_s,
         TutorReplyRepairInstructions::textFields},
        {uR"({"reply":"Hi","correctionEnglishForm":"I went.","correctionExplanation":null})"_s, pair},
    };
    // One routed answer has to serve all five repairs, whereas the first answers are queued one
    // per case.
    service.routeCompletion(repairLead, {answer(goodRepair)});
    QList<LoopbackResponse> firstAnswers;
    for (const Case& c : cases)
        firstAnswers.append(answer(c.first));
    // The answers are used up in the order of the cases, so the loop below must walk the same list
    // in the same order.
    answerAll(firstAnswers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        // Index of this round's first call. The repair is the request right after it, at before +
        // 1, and a total of before + 2 proves that there was exactly one repair.
        const qsizetype before = service.requests().size();
        const TutorReply repaired = reply();

        ASSERT_EQ(service.requests().size(), before + 2);
        const json::Json repairBody = requestBody(before + 1);
        // Compares the full message list, so extra messages would fail too: the repair gets the
        // instruction and the trimmed rejected answer, without the conversation or the tutor's
        // prompt.
        EXPECT_EQ(
            json::encode(repairBody["messages"]),
            json::encode(json::Json::array({{{"role", "system"}, {"content", json::toUtf8(repairLead + c.instruction)}},
                                            {{"role", "user"}, {"content", json::toUtf8(text::trim(c.first))}}})));
        EXPECT_NE(repairBody["request_id"], requestBody(before)["request_id"]);
        EXPECT_EQ(repaired.reply, u"Tell me more."_s);
        EXPECT_EQ(operations.lastTutorReplyEvidence()->operation, u"tutor_repair"_s);
        EXPECT_EQ(operations.lastTutorReplyEvidence()->requestId,
                  json::toQString(repairBody["request_id"].get<std::string>()));
    }
}

TEST_F(TutorReplyOperationTest, TheRepairKeepsThePersonaNotesOfTheRejectedAnswer)
{
    // Two first answers for two reply() calls. The first has notes but only half of a correction
    // pair; the second has a blank reply and no notes at all.
    answerAll({answer(uR"({"reply":"Hi","correctionEnglishForm":"I went.","correctionExplanation":null,)"
                      uR"("learnerGoal":"vent","mainMatter":"work","move":"ask","errorScan":["a|b"]})"_s),
               answer(uR"({"reply":"","correctionEnglishForm":null,"correctionExplanation":null})"_s)});
    service.routeCompletion(repairLead, {answer(goodRepair)});
    const TutorReply repaired = reply();
    EXPECT_EQ(repaired.learnerGoal, LearnerGoal::vent);
    ASSERT_TRUE(repaired.topicNotes);
    EXPECT_EQ(repaired.topicNotes->mainMatter, u"work"_s);
    // Only the goal and topic notes are carried over.
    EXPECT_FALSE(repaired.move);
    EXPECT_FALSE(repaired.errorScan);

    // The second call is repaired as well, but its own rejected answer had no goal. An empty goal
    // here shows that notes do not leak from one call into the next.
    EXPECT_FALSE(reply().learnerGoal);
}

TEST_F(TutorReplyOperationTest, ATrainingReplyDropsItsCorrection)
{
    // The pair is complete, so there is no reason for a repair. The correction and its kind are
    // dropped from an accepted answer, which is why a single request is enough.
    answerAll({answer(uR"({"reply":"Say it again.","correctionEnglishForm":"I went.","correctionExplanation":"Czas.",)"
                      uR"("correctionKind":"grammar"})"_s)});
    const TutorReply accepted = reply(true);
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_FALSE(accepted.correctionEnglishForm);
    EXPECT_FALSE(accepted.correctionKind);
}

TEST_F(TutorReplyOperationTest, AFailedRepairCarriesWhatHappened)
{
    // A reply of one space counts as blank, so the text field instruction is the one expected.
    const QString rejected = uR"({"reply":" ","correctionEnglishForm":null,"correctionExplanation":null})"_s;
    const QString systemMessage = repairLead + TutorReplyRepairInstructions::textFields;
    answerAll({answer(rejected)});

    // Used up in this order by the three failure() calls below: text that is not JSON, an HTTP
    // error, and no response at all. The first call gets the same rejected answer each time.
    service.routeCompletion(repairLead,
                            {answer(u"Sorry, I cannot."_s), LoopbackResponse::json(503, R"({"error":"busy"})"),
                             LoopbackResponse::silence()});
    auto again = failure();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code(), u"tutor_reply_repair_failed"_s);
    const LanguageModelFailure& known = again->failure();
    EXPECT_EQ(known.reason, u"invalid_tutor_reply"_s);
    // The status belongs to the repair call, which did succeed as HTTP; it is the content that
    // could not be used. The candidate is still the first answer, while the raw fields hold the
    // second one.
    EXPECT_EQ(known.httpStatus, 200);
    EXPECT_EQ(known.candidateContent, rejected);
    EXPECT_EQ(known.repairInstructionSent, systemMessage);
    EXPECT_EQ(known.rawRepairResponse, u"Sorry, I cannot."_s);
    EXPECT_EQ(known.rawProviderResponse, QString::fromUtf8(completionOf(u"Sorry, I cannot."_s)));
    EXPECT_EQ(known.operation, u"tutor_repair"_s);
    EXPECT_EQ(known.languageModel, u"deepseek-flash"_s);
    EXPECT_FALSE(known.repairInstruction);

    auto refused = failure();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure().reason, u"http_503"_s);
    EXPECT_EQ(refused->failure().httpStatus, 503);
    EXPECT_EQ(refused->failure().rawProviderResponse, uR"({"error":"busy"})"_s);
    // An HTTP error brings no completion text, so just the raw provider body is filled in.
    EXPECT_FALSE(refused->failure().rawRepairResponse);

    auto timedOut = failure();
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->failure().reason, u"worker_timeout"_s);
    // Without a response there is no status to report, but the rejected candidate is still handed
    // over.
    EXPECT_FALSE(timedOut->failure().httpStatus);
    EXPECT_EQ(timedOut->failure().candidateContent, rejected);
}

TEST_F(TutorReplyOperationTest, FailuresOfTheFirstCallAreNotRepaired)
{
    struct Case {
        LoopbackResponse response;
        QString code;
    };
    // In order: an HTTP error, an answer cut off by the length limit, a body without choices, and
    // a connection reset although the status was 200. The cut-off answer contains "{}", which
    // would be a fault of shape, yet the finish reason decides first.
    const QList<Case> cases{
        {LoopbackResponse::json(500, R"({"error":"down"})"), u"http_500"_s},
        {LoopbackResponse::json(200, R"({"choices":[{"message":{"content":"{}"},"finish_reason":"length"}]})"),
         u"model_response_truncated"_s},
        {LoopbackResponse::json(200, R"({"choices":[]})"), u"invalid_model_response"_s},
        {LoopbackResponse::resetAfter(200, completionOf(good), 10), u"worker_transport"_s},
    };
    QList<LoopbackResponse> responses;
    for (const Case& c : cases)
        responses.append(c.response);
    answerAll(responses);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const qsizetype before = service.requests().size();
        auto failed = failure();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code(), c.code);
        EXPECT_EQ(failed->failure().languageModel, u"deepseek-flash"_s);
        // Exactly one more request: no repair and no second try.
        EXPECT_EQ(service.requests().size(), before + 1);
    }
}

TEST_F(TutorReplyOperationTest, BadRequestsFailBeforeAnythingIsSent)
{
    TutorReplyRequest blank = request();
    blank.learnerText = u"  "_s;
    auto refused = failureOfSettled(operations.createTutorReplyRequest(blank, LlmCallContext{}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), u"invalid_input"_s);

    // A learner language that is not set surfaces as StateError, not as the model exception that
    // failure() reads, so it is checked as a throw.
    learnerLanguage.reset();
    EXPECT_THROW(settle(operations.createTutorReplyRequest(request(), LlmCallContext{})), StateError);
    // Covers both attempts above: neither the blank text nor the absent language reached the
    // service.
    EXPECT_TRUE(service.requests().isEmpty());
}

} // namespace
} // namespace kelmora::test
