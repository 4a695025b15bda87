#pragma once

#include "host/platform/speech_recognizer/speech_recognizer.h"

#include <memory>

namespace kelmora::platform {

// Recognition with pocketsphinx on one worker thread of its own, with one decoder loaded once
// (the load starts at construction, so the first dictation rarely waits for it). Tasks are
// decoded one after another in the order their audio arrives; a partial report follows each
// appended buffer, the final one the end of the audio. British
// English uses the same American model (Debian ships no other). Texts are lower case and
// unpunctuated.
class PocketsphinxSpeechRecognizer final : public SpeechRecognizer {
public:
    // Error domain of this engine's failures.
    static inline const QString errorDomain = QStringLiteral("pocketsphinx");
    enum ErrorCode : qint64 { decoderUnavailable = 1, decodingFailed = 2 };

    // `modelFolder` holds the acoustic model folder "en-us", "en-us.lm.bin" and
    // "cmudict-en-us.dict", as Debian's pocketsphinx-en-us installs them.
    explicit PocketsphinxSpeechRecognizer(QString modelFolder);
    ~PocketsphinxSpeechRecognizer() override;

    // The folder of Debian's English model.
    static QString debianEnglishModelFolder();
    // Whether the model's files are in the folder.
    static bool hasModel(const QString& modelFolder);

    bool recognizes(const QString& locale) const override;
    bool isAvailable() const override;
    std::shared_ptr<SpeechRecognitionTask> startTask(const QString& locale, ReportHandler handler) override;

private:
    class Worker;
    class Task;

    const bool modelPresent_;
    // Shared with the tasks, which may outlive the recogniser.
    std::shared_ptr<Worker> worker_;
};

} // namespace kelmora::platform
