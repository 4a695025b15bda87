#pragma once

#include "host/platform/audio_capture/native_error.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace kelmora::platform {

// What one report of a recognition task carries: the best text so far, whether it is final,
// and an error that ended the task (an error wins over a text in the same report).
struct SpeechRecognitionReport {
    std::optional<QString> text{};
    bool isFinal = false;
    std::optional<NativeError> error{};
};

// One recognition of one stretch of audio: 16 kHz mono 16-bit samples in, reports out.
class SpeechRecognitionTask {
public:
    virtual ~SpeechRecognitionTask() = default;

    // Any thread (the capture tap appends from the capture thread).
    virtual void append(std::span<const qint16> samples) = 0;
    // No more audio: the task ends with a final report or an error.
    virtual void endAudio() = 0;
    // Abandons the task: no report reaches the handler afterwards. UI thread.
    virtual void cancel() = 0;
};

// A speech recogniser for English. Texts come back as the engine writes them; an engine without
// casing or punctuation leaves them to the library's transcript repair.
class SpeechRecognizer {
public:
    // Gets every report on the UI thread, never after the task was cancelled or destroyed.
    using ReportHandler = std::function<void(const SpeechRecognitionReport& report)>;

    virtual ~SpeechRecognizer() = default;

    // Whether a recogniser exists for the locale ("en-US", "en-GB").
    virtual bool recognizes(const QString& locale) const = 0;
    // Whether recognition can run now (the engine and its model are there).
    virtual bool isAvailable() const = 0;
    // Starts a task that reports partial texts as audio arrives and a final one after endAudio().
    virtual std::shared_ptr<SpeechRecognitionTask> startTask(const QString& locale, ReportHandler handler) = 0;
};

} // namespace kelmora::platform
