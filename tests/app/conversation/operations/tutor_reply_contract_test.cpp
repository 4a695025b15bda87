/*
 * Checks how a model's answer becomes a tutor reply: the leading JSON object is cut from the text,
 * its keys, texts and correction pair are checked in that order, and the optional notes are read
 * last. The first failed check decides the error code and the repair instruction, so the order is
 * part of the contract. The tests work on literal answers without a client or a service. Required
 * fields are strict, whereas a bad optional note is only left out.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/conversation/operations/leading_json_object.h"
#include "app/conversation/operations/tutor_reply_contract.h"
#include "app/conversation/operations/tutor_reply_correction_instruction.h"
#include "tests/support/prompt_tables_loaded.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString shape = TutorReplyRepairInstructions::shape;
const QString textFields = TutorReplyRepairInstructions::textFields;

// The object must come first, after nothing but spaces, tabs and line breaks; a no-break space is
// refused. Its end is found by counting braces outside strings, and whatever follows is ignored.
// In the third case the depth rises to 3, the brace after the escaped quote is skipped as part of
// a string, and the three closing braces bring the depth back to 0 before "trailing".
TEST(LeadingJsonObject, ReadsTheFirstObjectAndNamesWhyThereIsNone)
{
    struct Case {
        QString text;
        std::optional<QByteArray> object; // compact, or nothing when it fails
        QString error;
    };
    const QList<Case> cases{
        {u" \t\r\n{\"a\":1}"_s, R"({"a":1})", {}},
        {u"{\"a\":\"}{\"} and then {\"b\":2}"_s, R"({"a":"}{"})", {}},
        {u"{\"a\":{\"b\":[1,{\"c\":\"\\\"}\"}]}}trailing"_s, R"({"a":{"b":[1,{"c":"\"}"}]}})", {}},
        {u"Sure! {\"a\":1}"_s, std::nullopt, u"The answer does not start with a JSON object."_s},
        {u"   "_s, std::nullopt, u"The answer does not start with a JSON object."_s},
        {u"\u00a0{\"a\":1}"_s, std::nullopt, u"The answer does not start with a JSON object."_s},
        {u"{\"a\":\"cut off"_s, std::nullopt, u"The JSON object in the answer is incomplete."_s},
        {u"{\"a\":{\"b\":1}"_s, std::nullopt, u"The JSON object in the answer is incomplete."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.object) {
            // Encoded again before comparing, so the check covers the value and not the spacing of
            // the answer.
            EXPECT_EQ(json::encode(decodeLeadingJsonObject(c.text)), *c.object);
            continue;
        }
        // The message matters as much as the type, since it tells an answer that has no object at
        // the start from one that was cut off.
        try {
            decodeLeadingJsonObject(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), c.error);
        }
    }
    // Square brackets are not tracked, so a stray one inside is the parser's business.
    EXPECT_THROW(decodeLeadingJsonObject(u"{\"a\":[}"_s), json::ParseError);
    // The braces balance here, so the object is found, and it is the parser that refuses the
    // unquoted key.
    EXPECT_THROW(decodeLeadingJsonObject(u"{a:1}"_s), json::ParseError);
}

class TutorReplyContractTest : public ::testing::Test {
protected:
    void SetUp() override { loadAppPromptTables(); }

    static json::Json object(const char* text) { return json::decode(QByteArray(text)); }

    // Persona allows more keys and reads the notes, while training drops corrections. The
    // correction instruction is fixed to Polish, so the expected texts must be Polish too.
    static TutorReply read(const char* answer, bool persona, bool training = false)
    {
        return tutorReplyFromAnswer(
            object(answer), TutorReplyReading{persona, training, [] {
                                                  return tutorReplyCorrectionRepairInstructionFor(Locale(u"pl"_s));
                                              }});
    }

    // The code and instruction of the rejection, or nothing when the answer is accepted.
    static std::optional<std::pair<QString, QString>> rejectionOf(const char* answer, bool persona,
                                                                  bool training = false)
    {
        try {
            read(answer, persona, training);
            return std::nullopt;
        } catch (const LanguageModelException& error) {
            // No HTTP exchange took place, so a rejected answer must not claim a status.
            EXPECT_FALSE(error.failure().httpStatus);
            // The word "none" marks a rejection without an instruction, so that it cannot be taken
            // for an accepted answer.
            return std::pair(error.code(), error.failure().repairInstruction.value_or(u"none"_s));
        }
    }
};

// The full texts are pinned here because the other tests compare against the same constants and
// would not notice a change in wording. The language alters only the example in the correction
// instruction, not the rule before it.
TEST_F(TutorReplyContractTest, RepairInstructionsAreTheSystemsOwnTexts)
{
    EXPECT_EQ(
        shape,
        uR"(Return exactly one JSON object with the keys reply, correctionEnglishForm and correctionExplanation. Example: {"reply":"What happened next?","correctionEnglishForm":null,"correctionExplanation":null}.)"_s);
    EXPECT_EQ(
        textFields,
        uR"(reply and every non-null correction field must be a non-empty string. Example: {"reply":"Tell me more.","correctionEnglishForm":null,"correctionExplanation":null}.)"_s);
    EXPECT_EQ(
        tutorReplyCorrectionRepairInstructionFor(Locale(u"pl"_s)),
        uR"(Return correctionEnglishForm and correctionExplanation either both as non-empty strings or both as null. Example: {"reply":"I understand.","correctionEnglishForm":"I went there yesterday.","correctionExplanation":"Użyj czasu przeszłego went."}.)"_s);
    EXPECT_EQ(
        tutorReplyCorrectionRepairInstructionFor(Locale(u"de"_s)),
        uR"(Return correctionEnglishForm and correctionExplanation either both as non-empty strings or both as null. Example: {"reply":"I understand.","correctionEnglishForm":"my manager told me","correctionExplanation":"Statt 'he say me' sagt man 'told me', weil nach 'say' die Person nicht ohne 'to' stehen kann."}.)"_s);
}

// Each case reaches one check by passing those before it. A missing or unknown key gives the
// missing-fields code with the shape text; a blank or non-string value gives the invalid code with
// the text-field rule; half a correction gives the invalid code with the pair rule.
TEST_F(TutorReplyContractTest, EachFailedCheckHasItsCodeAndInstruction)
{
    const QString pair = tutorReplyCorrectionRepairInstructionFor(Locale(u"pl"_s));
    const QString missing = u"missing_tutor_reply_fields"_s;
    const QString invalid = u"invalid_tutor_reply"_s;
    struct Case {
        const char* answer;
        bool persona;
        // Empty when the answer must be accepted.
        std::optional<std::pair<QString, QString>> rejection;
    };
    // Which extra keys are allowed depends on the persona: "move" is refused without one and
    // accepted with one, and "extra" is refused even with one. Without a persona, "learnerGoal"
    // and "topicChanged" still pass, but "mainMatter" does not. With both explanation keys
    // present, the older one counts as unknown, even when both are null.
    const QList<Case> cases{
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null})", false, std::nullopt},
        {R"({"reply":"Hi","correctionEnglishForm":null})", false, std::pair(missing, shape)},
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"move":"ask"})", false,
         std::pair(missing, shape)},
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"move":"ask"})", true,
         std::nullopt},
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"extra":1})", true,
         std::pair(missing, shape)},
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"correctionKind":"grammar",)"
         R"("learnerGoal":"x","goalEvidence":1,"topicChanged":"no","earlierTopics":[],"usedStories":[],)"
         R"("dialectDifference":1,"dialectCandidates":[],"dialectAssessment":{}})",
         false, std::nullopt},
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"mainMatter":"x"})", false,
         std::pair(missing, shape)},
        {R"({"reply":"  ","correctionEnglishForm":null,"correctionExplanation":null})", false,
         std::pair(invalid, textFields)},
        {R"({"reply":5,"correctionEnglishForm":null,"correctionExplanation":null})", false,
         std::pair(invalid, textFields)},
        {R"({"reply":"Hi","correctionEnglishForm":"","correctionExplanation":"x"})", false,
         std::pair(invalid, textFields)},
        {R"({"reply":"Hi","correctionEnglishForm":"I went.","correctionExplanation":["x"]})", false,
         std::pair(invalid, textFields)},
        {R"({"reply":"Hi","correctionEnglishForm":"I went.","correctionExplanation":null})", false,
         std::pair(invalid, pair)},
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":"Czas."})", true,
         std::pair(invalid, pair)},
        // The older key stands for the explanation only when the explanation is missing.
        {R"({"reply":"Hi","correctionEnglishForm":"I went.","correctionPolishExplanation":"Czas."})", false,
         std::nullopt},
        {R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,)"
         R"("correctionPolishExplanation":null})",
         false, std::pair(missing, shape)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(rejectionOf(c.answer, c.persona), c.rejection);
    }
    // Called directly, each check looks only at its own rule and gives the instruction, or nothing
    // when satisfied. An answer with just a reply fails the shape check but passes the pair check,
    // which treats two missing keys like two nulls.
    EXPECT_EQ(validateTutorReplyShape(object(R"({"reply":"Hi"})")), shape);
    EXPECT_EQ(validateTutorReplyTextFields(object(R"({"reply":"Hi","correctionEnglishForm":" "})")), textFields);
    EXPECT_EQ(
        validateTutorReplyCorrectionPair(object(R"({"reply":"Hi","correctionExplanation":"x"})"), Locale(u"pl"_s)),
        pair);
    EXPECT_EQ(validateTutorReplyCorrectionPair(object(R"({"reply":"Hi"})"), Locale(u"pl"_s)), std::nullopt);
}

// The reply and both correction fields lose their outer spaces.
TEST_F(TutorReplyContractTest, AcceptedReplyIsTrimmedWithItsKindOnlyBesideACorrection)
{
    const TutorReply corrected
        = read(R"({"reply":"  Nice! ","correctionEnglishForm":" I went home. ","correctionExplanation":" Czas. ",)"
               R"("correctionKind":"NATURAL "})",
               false);
    EXPECT_EQ(corrected.reply, u"Nice!"_s);
    EXPECT_EQ(corrected.correctionEnglishForm, u"I went home."_s);
    EXPECT_EQ(corrected.correctionExplanation, u"Czas."_s);
    // The kind is matched after trimming and without regard to case, so "NATURAL " is read as
    // natural.
    EXPECT_EQ(corrected.correctionKind, CorrectionKind::natural);
    EXPECT_FALSE(corrected.learnerGoal);
    EXPECT_FALSE(corrected.topicNotes);

    const TutorReply plain = read(
        R"({"reply":"Nice","correctionEnglishForm":null,"correctionExplanation":null,"correctionKind":"natural"})",
        false);
    // The kind was valid, but without a correction there is nothing for it to describe, so it is
    // dropped.
    EXPECT_FALSE(plain.correctionKind);
    EXPECT_FALSE(plain.correctionEnglishForm);
    EXPECT_TRUE(plain.learnerTranslations.isEmpty());
    EXPECT_TRUE(plain.dialectDifferences.isEmpty());
}

// Outside training, the second answer would be rejected as half a pair. Here the correction is
// discarded before the pair is checked, so both answers are accepted.
TEST_F(TutorReplyContractTest, TrainingDropsTheCorrectionEvenAHalfOne)
{
    for (const char* answer :
         {R"({"reply":"Again!","correctionEnglishForm":"I went.","correctionExplanation":"x"})",
          R"({"reply":"Again!","correctionEnglishForm":"I went.","correctionExplanation":null})"}) {
        SCOPED_TRACE(answer);
        const TutorReply reply = read(answer, false, true);
        EXPECT_EQ(reply.reply, u"Again!"_s);
        EXPECT_FALSE(reply.correctionEnglishForm);
        EXPECT_FALSE(reply.correctionExplanation);
        EXPECT_FALSE(reply.correctionKind);
    }
    // The text check still comes first.
    EXPECT_EQ(rejectionOf(R"({"reply":"Hi","correctionEnglishForm":" ","correctionExplanation":null})", false, true),
              std::pair(u"invalid_tutor_reply"_s, textFields));
}

TEST_F(TutorReplyContractTest, PersonaNotesAreReadLooselyAndNeverFailTheReply)
{
    const TutorReply reply
        = read(R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"correctionKind":null,)"
               R"("learnerGoal":" Sort_Thoughts ","goalEvidence":"  she said so ","topicChanged":true,)"
               R"("mainMatter":" her trip ","explored":null,"earlierTopics":["work"," "],"usedStories":[],)"
               R"("move":" ask ","errorScan":["go|tense","x|y"]})",
               true);
    // Case and outer spaces are ignored, so " Sort_Thoughts " is recognised.
    EXPECT_EQ(reply.learnerGoal, LearnerGoal::sortThoughts);
    EXPECT_EQ(reply.goalEvidence, u"she said so"_s);
    EXPECT_EQ(reply.topicChanged, true);
    ASSERT_TRUE(reply.topicNotes);
    EXPECT_EQ(reply.topicNotes->mainMatter, u"her trip"_s);
    // The blank entry is removed from the list and does not spoil the rest of it.
    EXPECT_EQ(reply.topicNotes->earlierTopics, QStringList{u"work"_s});
    EXPECT_EQ(reply.move, u"ask"_s);
    EXPECT_EQ(reply.errorScan, (QStringList{u"go|tense"_s, u"x|y"_s}));

    // Each note here has an unknown value, a wrong type or only spaces. Each becomes empty on its
    // own, and the reply is still accepted, so a retry is not spent on extras.
    const TutorReply loose
        = read(R"({"reply":"Hi","correctionEnglishForm":null,"correctionExplanation":null,"learnerGoal":"rant",)"
               R"("goalEvidence":" ","topicChanged":"yes","mainMatter":5,"move":[],"errorScan":["a",1]})",
               true);
    EXPECT_FALSE(loose.learnerGoal);
    EXPECT_FALSE(loose.goalEvidence);
    // Only a real boolean counts; the string "yes" is not converted.
    EXPECT_FALSE(loose.topicChanged);
    // The number given as the main matter is unusable, and no other topic field is present, so no
    // notes are created at all.
    EXPECT_FALSE(loose.topicNotes);
    EXPECT_FALSE(loose.move);
    // One entry that is not a string discards the whole scan, while a blank entry in earlierTopics
    // costs only itself.
    EXPECT_FALSE(loose.errorScan);
}

} // namespace
} // namespace kelmora::test
