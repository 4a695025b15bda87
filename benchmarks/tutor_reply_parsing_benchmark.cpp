// Cost of reading one tutor reply on the UI thread: the leading object of a 6 KB persona answer,
// the contract checks, the question-paragraph guard and the correction guard against the
// learner's message. Also the correction guard at its length limit, its worst case.

#include "app/conversation/guards/question_paragraph_guard.h"
#include "app/conversation/operations/bounded_correction_guard.h"
#include "app/conversation/operations/leading_json_object.h"
#include "app/conversation/operations/tutor_reply_contract.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace kelmora;

const QString learnerMessage = u"Yesterday I go to the park with my dog and we see many birds there. "
                               "Then I meet my friend Anna and we talk about her new work."_s;

QString personaAnswer()
{
    const QString paragraph = u"That sounds like a lovely afternoon in the park, and I can picture the birds "
                              "around you and your dog while you walked along the path by the lake. "_s;
    QString reply;
    while (reply.size() < 5600)
        reply += paragraph;
    reply += u"What kind of birds did you see? Did Anna like her new work?"_s;
    json::Json answer = {
        {"reply", json::toUtf8(reply)},
        {"correctionEnglishForm", "Yesterday I went to the park with my dog and we saw many birds there."},
        {"correctionExplanation", "Użyj czasu przeszłego: went, saw."},
        {"correctionKind", "grammar"},
        {"learnerGoal", "chat"},
        {"goalEvidence", "talks about the weekend"},
        {"topicChanged", false},
        {"mainMatter", "a walk in the park"},
        {"explored", "the birds"},
        {"earlierTopics", {"work", "holidays"}},
        {"usedStories", json::Json::array()},
        {"move", "ask about the birds"},
        {"errorScan", {"I go|tense", "we see|tense"}},
    };
    return QString::fromUtf8(json::encode(answer));
}

void readPersonaReply(benchmark::State& state)
{
    const QString answer = u"  "_s + personaAnswer() + u"\n"_s;
    const TutorReplyReading reading{
        .persona = true, .training = false, .correctionPairInstruction = [] { return QString(); }};
    for (auto _ : state) {
        TutorReply reply = tutorReplyFromAnswer(decodeLeadingJsonObject(answer), reading);
        reply.reply = QuestionParagraphGuard::apply(reply.reply);
        benchmark::DoNotOptimize(tutorReplyWithBoundedCorrectionGuard(reply, learnerMessage));
    }
    state.SetBytesProcessed(state.iterations() * answer.toUtf8().size());
}
BENCHMARK(readPersonaReply)->Unit(benchmark::kMicrosecond);

// A learner message and a correction both at the limit, each of many sentences of many words.
void correctionGuardAtItsLimit(benchmark::State& state)
{
    const QString sentence = u"I went to school every day with my friends. "_s;
    const QString learner = sentence.repeated(guardedCorrectionLimit / sentence.size());
    const QString correction = u"Then "_s + learner.left(guardedCorrectionLimit - 5);
    TutorReply reply;
    reply.reply = u"Good."_s;
    reply.correctionEnglishForm = correction;
    reply.correctionExplanation = u"Czas."_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(tutorReplyWithBoundedCorrectionGuard(reply, learner));
}
BENCHMARK(correctionGuardAtItsLimit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
