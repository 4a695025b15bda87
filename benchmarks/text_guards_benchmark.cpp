// Cost of the text guards of a turn on the largest texts they meet: the correction guard and
// the transcript repair filter on a learner message of 9,000 UTF-16 units, the paragraph split
// on a dictation of 2,000 words. Texts are made from a fixed word list with a fixed seed, so
// every run measures the same work.

#include "app/conversation/guards/paragraph_split.h"
#include "app/conversation/guards/question_paragraph_guard.h"
#include "app/conversation/guards/transcript_repair_filter.h"
#include "app/conversation/guards/tutor_correction_guard.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace kelmora;

const QStringList& vocabulary()
{
    static const QStringList words
        = u"the a to and of in is it you that he was for on are with as I his they be at "
          "one have this from or had by word but what some we can out other were all there "
          "when up use your how said an each she which do their time if will way about many "
          "then them write would like so these her long make thing see him two has look more "
          "day could go come did number sound no most people my over know water than call "
          "first who may down side been now find any new work part take get place made live "
          "where after back little only round man year came show every good me give our "
          "under name very through just form sentence great think say help low line turn "
          "cause much mean before move right boy old too same tell does set three want air "
          "well also play small end put home read hand port large spell add even land here "
          "must big high such follow act why ask men change went light kind off need house "
          "picture try us again animal point mother world near build self earth father head "
          "stand own page should country found answer school grow study still learn plant "
          "cover food sun four between state keep eye never last let thought city tree cross "
          "farm hard start might story saw far sea draw left late run don't while press close"_s.split(u' ');
    return words;
}

// Words drawn with a bias towards the common ones, as in speech.
QStringList spokenWords(QRandomGenerator& random, qsizetype count)
{
    QStringList words;
    for (qsizetype i = 0; i < count; ++i) {
        const double bias = random.bounded(1.0);
        words.append(vocabulary()[qsizetype(random.bounded(int(vocabulary().size())) * bias)]);
    }
    return words;
}

// A typed message of sentences of 8 to 20 words, at most `units` long.
QString message(QRandomGenerator& random, qsizetype units)
{
    QString text;
    while (true) {
        QStringList sentence = spokenWords(random, 8 + random.bounded(13));
        sentence.front()[0] = sentence.front()[0].toUpper();
        const QString next = sentence.join(u' ') + (random.bounded(4) == 0 ? u"?"_s : u"."_s);
        if (text.size() + next.size() + 1 > units)
            return text;
        text += (text.isEmpty() ? QString() : u" "_s) + next;
    }
}

// What a tutor or a repair model makes of the learner's words: a few words changed, inflected
// or added, and one sentence end in four turned into a comma.
QString reworked(QRandomGenerator& random, const QString& text)
{
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        const int roll = random.bounded(100);
        if (roll < 2)
            word += u's';
        else if (roll < 4)
            word = u"the "_s + word;
        else if (roll < 6)
            word = vocabulary()[random.bounded(int(vocabulary().size()))];
        else if (roll < 12 && word.endsWith(u'.'))
            word.back() = u',';
    }
    return words.join(u' ');
}

void measureCorrectionGuard(benchmark::State& state, const QString& correction, const QString& learner)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tutorCorrectionGuardVerdict(correction, learner));
    state.counters["learner units"] = double(learner.size());
    state.counters["correction units"] = double(correction.size());
}

void correctionGuardOneSentence(benchmark::State& state)
{
    QRandomGenerator random(1);
    const QString learner = message(random, 9000);
    measureCorrectionGuard(state, reworked(random, learner.section(u". "_s, 10, 10) + u"."_s), learner);
}
BENCHMARK(correctionGuardOneSentence)->Unit(benchmark::kMillisecond);

// The worst a real reply brings: a correction that rewrites the whole message.
void correctionGuardWholeMessage(benchmark::State& state)
{
    QRandomGenerator random(2);
    const QString learner = message(random, 9000);
    measureCorrectionGuard(state, reworked(random, learner), learner);
}
BENCHMARK(correctionGuardWholeMessage)->Unit(benchmark::kMillisecond);

void transcriptRepairFilter(benchmark::State& state)
{
    QRandomGenerator random(3);
    // Recognition gives lower-case words without punctuation; the repair adds both.
    const QString spoken = message(random, 9000);
    const QString raw = spoken.toLower().remove(u'.').remove(u'?');
    const QString repaired = reworked(random, spoken);
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptRepairFilter::apply(raw, repaired));
    state.counters["raw units"] = double(raw.size());
}
BENCHMARK(transcriptRepairFilter)->Unit(benchmark::kMillisecond);

void paragraphSplit(benchmark::State& state)
{
    QRandomGenerator random(4);
    const QStringList words = spokenWords(random, 2000);
    std::vector<nlohmann::ordered_json> sentenceStarts;
    std::vector<nlohmann::ordered_json> paragraphStarts;
    for (qsizetype at = 12; at + 3 < words.size(); at += 12 + random.bounded(8)) {
        const std::string start = words.mid(at, 4).join(u' ').toStdString();
        sentenceStarts.emplace_back(start);
        if (sentenceStarts.size() % 5 == 0)
            paragraphStarts.emplace_back(start);
    }
    const QString dictation = words.join(u' ');
    for (auto _ : state)
        benchmark::DoNotOptimize(ParagraphSplit::format(dictation, sentenceStarts, paragraphStarts));
    state.counters["sentence starts"] = double(sentenceStarts.size());
}
BENCHMARK(paragraphSplit)->Unit(benchmark::kMillisecond);

void questionParagraphGuard(benchmark::State& state)
{
    QRandomGenerator random(5);
    const QString reply = message(random, 2000) + u" Mr. Brown said no. 5 is fine. What do you think?"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(QuestionParagraphGuard::apply(reply));
}
BENCHMARK(questionParagraphGuard)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
