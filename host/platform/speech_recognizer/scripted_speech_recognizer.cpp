/*
 * Stands in for a speech engine in tests: tasks store the audio they are given, and the test sends
 * reports through them by hand. Reports run the handler directly on the calling thread, before the
 * call returns.
 */
#include "host/platform/speech_recognizer/scripted_speech_recognizer.h"

#include "base/errors.h"

namespace kelmora::platform {

ScriptedSpeechRecognitionTask::ScriptedSpeechRecognitionTask(QString locale, SpeechRecognizer::ReportHandler handler)
    : locale_(std::move(locale))
    , handler_(std::move(handler))
{
}

void ScriptedSpeechRecognitionTask::append(std::span<const qint16> samples)
{
    // Counts calls, so an empty buffer raises the count while adding no samples.
    ++appendCount_;
    samples_.insert(samples_.end(), samples.begin(), samples.end());
}

void ScriptedSpeechRecognitionTask::report(const SpeechRecognitionReport& report)
{
    // Ending the audio does not block reports; only cancelling does.
    if (!cancelled_)
        handler_(report);
}

void ScriptedSpeechRecognitionTask::reportPartial(const QString& text)
{
    report({.text = text});
}

void ScriptedSpeechRecognitionTask::reportFinal(const QString& text)
{
    report({.text = text, .isFinal = true});
}

void ScriptedSpeechRecognitionTask::reportError(const NativeError& error)
{
    report({.error = error});
}

std::shared_ptr<SpeechRecognitionTask> ScriptedSpeechRecognizer::startTask(const QString& locale, ReportHandler handler)
{
    // The list shares ownership, so a test can still inspect a task its caller has released.
    tasks_.push_back(std::make_shared<ScriptedSpeechRecognitionTask>(locale, std::move(handler)));
    return tasks_.back();
}

ScriptedSpeechRecognitionTask& ScriptedSpeechRecognizer::lastTask() const
{
    if (tasks_.empty())
        throw StateError(QStringLiteral("No recognition task was started"));
    return *tasks_.back();
}

} // namespace kelmora::platform
