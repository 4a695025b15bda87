#pragma once

#include "host/platform/speech_recognizer/speech_recognizer.h"

#include <QStringList>

#include <vector>

namespace kelmora::platform {

// A recognition task under a test's control: it keeps what it was given and reports what the
// test tells it to.
class ScriptedSpeechRecognitionTask final : public SpeechRecognitionTask {
public:
    ScriptedSpeechRecognitionTask(QString locale, SpeechRecognizer::ReportHandler handler);

    void append(std::span<const qint16> samples) override;
    void endAudio() override { audioEnded_ = true; }
    void cancel() override { cancelled_ = true; }

    // Reports to the handler, unless the task was cancelled.
    void report(const SpeechRecognitionReport& report);
    void reportPartial(const QString& text);
    void reportFinal(const QString& text);
    void reportError(const NativeError& error);

    const QString& locale() const { return locale_; }
    const std::vector<qint16>& samples() const { return samples_; }
    int appendCount() const { return appendCount_; }
    bool audioEnded() const { return audioEnded_; }
    bool isCancelled() const { return cancelled_; }

private:
    QString locale_;
    SpeechRecognizer::ReportHandler handler_;
    std::vector<qint16> samples_;
    int appendCount_ = 0;
    bool audioEnded_ = false;
    bool cancelled_ = false;
};

// A recogniser under a test's control: it decides the locales and the availability and sees
// every task.
class ScriptedSpeechRecognizer final : public SpeechRecognizer {
public:
    bool recognizes(const QString& locale) const override { return locales_.contains(locale); }
    bool isAvailable() const override { return available_; }
    std::shared_ptr<SpeechRecognitionTask> startTask(const QString& locale, ReportHandler handler) override;

    void setLocales(QStringList locales) { locales_ = std::move(locales); }
    void setAvailable(bool available) { available_ = available; }

    // Every task started so far, oldest first.
    const std::vector<std::shared_ptr<ScriptedSpeechRecognitionTask>>& tasks() const { return tasks_; }
    // The newest task; a StateError when there is none.
    ScriptedSpeechRecognitionTask& lastTask() const;

private:
    QStringList locales_{QStringLiteral("en-US"), QStringLiteral("en-GB")};
    bool available_ = true;
    std::vector<std::shared_ptr<ScriptedSpeechRecognitionTask>> tasks_;
};

} // namespace kelmora::platform
