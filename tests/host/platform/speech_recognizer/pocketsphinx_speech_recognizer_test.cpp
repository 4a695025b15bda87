/*
 * Runs the recogniser through whole tasks: audio is appended in buffers, the end of the audio is
 * announced, and reports arrive at a handler until a final text or an error closes the task. Two
 * tests need the installed English model, one of them flite as well, and they skip themselves
 * without it. The others point at a folder that does not exist, which makes the engine error
 * reproducible on any machine. The handlers collect into local variables, so each test waits for
 * the end before it looks at them.
 */
#include "base/detached_task.h"
#include "host/platform/speech_recognizer/pocketsphinx_speech_recognizer.h"
#include "tests/support/flite_speech.h"
#include "tests/support/qt_printers.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kelmora::platform {
namespace {

using namespace kelmora::test;
using namespace std::chrono_literals;

// Every report of one task, in order.
struct Reports {
    std::vector<SpeechRecognitionReport> received;

    // Looks at the last report only, so partial texts keep a wait going. With no reports yet it is
    // false.
    bool hasEnded() const { return !received.empty() && (received.back().isFinal || received.back().error); }
};

// Feeds the samples in slices of 1024, the last one being shorter: 2500 samples become 1024, 1024
// and 452. An empty vector appends nothing.
void appendInBuffers(SpeechRecognitionTask& task, const std::vector<qint16>& samples)
{
    for (size_t offset = 0; offset < samples.size(); offset += 1024)
        task.append(std::span<const qint16>(samples).subspan(offset, std::min<size_t>(1024, samples.size() - offset)));
}

TEST(PocketsphinxSpeechRecognizer, RecognisesASentenceSpokenByFlite)
{
    const QString model = PocketsphinxSpeechRecognizer::debianEnglishModelFolder();
    if (!PocketsphinxSpeechRecognizer::hasModel(model))
        GTEST_SKIP() << "the pocketsphinx English model is not installed";
    const std::optional<std::vector<qint16>> speech
        = spokenByFlite(QStringLiteral("could you help me order a coffee please"));
    if (!speech)
        GTEST_SKIP() << "flite is not installed";

    PocketsphinxSpeechRecognizer recognizer(model);
    ASSERT_TRUE(recognizer.isAvailable());
    // The handler holds a reference to this, so it is declared before the task and destroyed after
    // it.
    Reports reports;
    const auto task = recognizer.startTask(
        QStringLiteral("en-GB"), [&](const SpeechRecognitionReport& report) { reports.received.push_back(report); });
    appendInBuffers(*task, *speech);
    task->endAudio();
    ASSERT_TRUE(waitUntil([&] { return reports.hasEnded(); }, 60s));

    const SpeechRecognitionReport& last = reports.received.back();
    // Comes before the text is read, because an error report need not carry one; the assertion
    // stops the test before the optional is dereferenced.
    ASSERT_FALSE(last.error) << last.error->domain.toStdString() << " " << last.error->code;
    ASSERT_TRUE(last.isFinal);
    const QString transcript = *last.text;
    // Only three distinctive words are required, so a small word misheard by the engine does not
    // fail the test.
    EXPECT_TRUE(transcript.contains(u"help") && transcript.contains(u"coffee") && transcript.contains(u"please"))
        << transcript.toStdString();
    EXPECT_EQ(transcript, transcript.toLower()) << "the engine writes lower case";
    ASSERT_GE(reports.received.size(), 2u);
    EXPECT_FALSE(reports.received.front().isFinal) << "partial texts come before the final one";
}

TEST(PocketsphinxSpeechRecognizer, AMissingModelFolderMakesItUnavailable)
{
    PocketsphinxSpeechRecognizer recognizer(QStringLiteral("/nonexistent/pocketsphinx/model"));
    EXPECT_FALSE(recognizer.isAvailable());
    // The language is judged separately from the model: a recogniser that is unavailable still
    // says which languages it would take.
    EXPECT_TRUE(recognizer.recognizes(QStringLiteral("en-GB"))) << "British English uses the same model";
    EXPECT_FALSE(recognizer.recognizes(QStringLiteral("de-DE")));
}

TEST(PocketsphinxSpeechRecognizer, WithoutAModelATaskEndsWithTheEngineError)
{
    PocketsphinxSpeechRecognizer recognizer(QStringLiteral("/nonexistent/model"));
    Reports reports;
    const auto task = recognizer.startTask(
        QStringLiteral("en-US"), [&](const SpeechRecognitionReport& report) { reports.received.push_back(report); });
    // Two buffers and an end of audio all follow the missing decoder, yet only one error may be
    // reported. A report for each buffer would make the count below 2 or more.
    task->append(std::vector<qint16>(1024, 0));
    task->append(std::vector<qint16>(1024, 0));
    task->endAudio();
    ASSERT_TRUE(waitUntil([&] { return reports.hasEnded(); }));
    ASSERT_EQ(reports.received.size(), 1u) << "one error, then nothing";
    EXPECT_EQ(reports.received[0].error->domain, "pocketsphinx");
    EXPECT_EQ(reports.received[0].error->code, PocketsphinxSpeechRecognizer::decoderUnavailable);
}

TEST(PocketsphinxSpeechRecognizer, AHandlerThatThrowsReachesTheErrorSinkNotTheEventLoop)
{
    QStringList contexts;
    // The sink is set for the whole process and writes to a local list, so it has to be replaced
    // before this test returns.
    setDetachedErrorSink([&](std::exception_ptr, const QString& context) { contexts.append(context); });
    PocketsphinxSpeechRecognizer recognizer(QStringLiteral("/nonexistent/model"));
    const auto task = recognizer.startTask(
        QStringLiteral("en-US"), [](const SpeechRecognitionReport&) { throw std::runtime_error("the bridge failed"); });
    task->append(std::vector<qint16>(1024, 0));
    task->endAudio();
    // An exception that escaped the handler into the event loop would come out of this wait.
    EXPECT_NO_THROW(waitUntil([&] { return !contexts.isEmpty(); }));
    setDetachedErrorSink({});
    EXPECT_EQ(contexts, QStringList{QStringLiteral("pocketsphinx_speech_recognizer.report")});
}

TEST(PocketsphinxSpeechRecognizer, ACancelledTaskReportsNothingMore)
{
    const QString model = PocketsphinxSpeechRecognizer::debianEnglishModelFolder();
    if (!PocketsphinxSpeechRecognizer::hasModel(model))
        GTEST_SKIP() << "the pocketsphinx English model is not installed";
    PocketsphinxSpeechRecognizer recognizer(model);
    Reports cancelled;
    Reports next;
    const auto first = recognizer.startTask(
        QStringLiteral("en-US"), [&](const SpeechRecognitionReport& report) { cancelled.received.push_back(report); });
    first->append(std::vector<qint16>(16000, 0));
    first->cancel();
    // Announcing the end after a cancel must be harmless and must not bring a final report after
    // all.
    first->endAudio();
    const auto second = recognizer.startTask(
        QStringLiteral("en-US"), [&](const SpeechRecognitionReport& report) { next.received.push_back(report); });
    second->append(std::vector<qint16>(1600, 0));
    second->endAudio();
    ASSERT_TRUE(waitUntil([&] { return next.hasEnded(); }, 60s));
    // Looked at only after the second task has ended, which gives a late report of the first one
    // time to show up.
    EXPECT_TRUE(cancelled.received.empty());
    EXPECT_TRUE(next.received.back().isFinal) << "the decoder goes on with the next task";
}

} // namespace
} // namespace kelmora::platform
