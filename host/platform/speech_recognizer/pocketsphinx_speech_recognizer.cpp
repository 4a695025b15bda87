/*
 * Turns dictated samples into text off the UI thread. A task copies its audio into jobs on one
 * queue; a single worker thread takes them in order, feeds the decoder and posts each result to
 * the application object's thread, where the handler runs. The decoder, the open utterance and the
 * load attempt belong to the worker thread and need no lock; the mutex guards the queue and the
 * stop flag. Cancelling sets an atomic flag, which is checked before a job is decoded and again
 * before a report is delivered.
 */
#include "host/platform/speech_recognizer/pocketsphinx_speech_recognizer.h"

#include "base/detached_task.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <pocketsphinx.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kelmora::platform {

namespace {

QString acousticModelPath(const QString& folder)
{
    return folder + QStringLiteral("/en-us");
}

QString languageModelPath(const QString& folder)
{
    return folder + QStringLiteral("/en-us.lm.bin");
}

QString dictionaryPath(const QString& folder)
{
    return folder + QStringLiteral("/cmudict-en-us.dict");
}

} // namespace

// What a task and the worker share: whether it was cancelled, its handler (which only the UI
// thread calls or drops) and, for the worker alone, whether decoding it failed.
struct TaskShared {
    std::atomic<bool> cancelled = false;
    SpeechRecognizer::ReportHandler handler;
    bool failed = false;
};

class PocketsphinxSpeechRecognizer::Worker {
public:
    explicit Worker(QString modelFolder)
        : modelFolder_(std::move(modelFolder))
        , thread_([this] { run(); })
    {
    }

    // Jobs still queued are dropped, but a job already being decoded is finished first, so this
    // can block for that long.
    ~Worker()
    {
        {
            // The flag is set under the mutex so that the worker cannot miss the wake-up between
            // testing its condition and going to sleep.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    bool hasFailedToLoad() const { return loadFailed_; }

    void enqueue(std::shared_ptr<TaskShared> task, std::vector<qint16> samples, bool endsAudio)
    {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(Job{.task = std::move(task), .samples = std::move(samples), .endsAudio = endsAudio});
        }
        wake_.notify_one();
    }

private:
    struct Job {
        std::shared_ptr<TaskShared> task;
        std::vector<qint16> samples;
        bool endsAudio = false;
    };

    void run()
    {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                // Stopping is tested before the queue is touched: with three jobs waiting, none of
                // them is decoded.
                if (stopping_)
                    break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Decoding runs without the lock, so appending from the capture thread never waits for
            // the decoder.
            decode(job);
        }
        // The decoder is used on this thread alone, so it is also closed and freed here, before
        // the configuration it was made from.
        endUtterance();
        if (decoder_)
            ps_free(decoder_);
        if (config_)
            cmd_ln_free_r(config_);
    }

    void load()
    {
        // The byte arrays are named because the argument list holds bare pointers into them, which
        // must stay valid through the call.
        const QByteArray acousticModel = acousticModelPath(modelFolder_).toLocal8Bit();
        const QByteArray languageModel = languageModelPath(modelFolder_).toLocal8Bit();
        const QByteArray dictionary = dictionaryPath(modelFolder_).toLocal8Bit();
        if (hasModel(modelFolder_)) {
            config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel.constData(), "-lm",
                                  languageModel.constData(), "-dict", dictionary.constData(), "-logfn", "/dev/null",
                                  nullptr);
        }
        if (config_)
            decoder_ = ps_init(config_);
        // Set after a failure too: the model is not tried again, and each later task is told that
        // the decoder is unavailable.
        loadAttempted_ = true;
        loadFailed_ = decoder_ == nullptr;
    }

    // The first job of a task opens an utterance, later ones continue it, and the one that ends
    // the audio closes it. A task that ends without having sent audio still passes through all of
    // this, so it too gets a final report or an error.
    void decode(const Job& job)
    {
        if (job.task->cancelled || job.task->failed)
            return;
        // The decoder holds one utterance at a time, so one left open by another task is closed
        // before this task starts its own.
        if (job.task != current_) {
            endUtterance();
            // The model takes tens of megabytes, so it is read when dictation first needs it, not at start.
            if (!loadAttempted_)
                load();
            if (!decoder_) {
                fail(job.task, decoderUnavailable);
                return;
            }
            if (ps_start_utt(decoder_) < 0) {
                fail(job.task, decodingFailed);
                return;
            }
            current_ = job.task;
        }
        if (!job.samples.empty()) {
            // The two flags say that the search runs at once, which gives the partial report its
            // text, and that this buffer is not the whole utterance.
            if (ps_process_raw(decoder_, job.samples.data(), job.samples.size(), FALSE, FALSE) < 0) {
                endUtterance();
                fail(job.task, decodingFailed);
                return;
            }
            post(job.task, {.text = currentHypothesis()});
        }
        if (job.endsAudio) {
            const bool ended = ps_end_utt(decoder_) >= 0;
            // Forgotten whether or not the end succeeded, so that endUtterance() does not end the
            // same utterance twice.
            current_.reset();
            if (ended)
                post(job.task, {.text = currentHypothesis(), .isFinal = true});
            else
                fail(job.task, decodingFailed);
        }
    }

    QString currentHypothesis() const
    {
        int32 score = 0;
        const char* text = ps_get_hyp(decoder_, &score);
        // No hypothesis yet, as during opening silence, becomes an empty text rather than a
        // missing one.
        return text ? QString::fromUtf8(text) : QString();
    }

    // Ends an utterance left open by a task that was cancelled or failed.
    void endUtterance()
    {
        if (current_ && decoder_)
            ps_end_utt(decoder_);
        current_.reset();
    }

    void fail(const std::shared_ptr<TaskShared>& task, ErrorCode code)
    {
        // A failed task reports once; its later audio is ignored.
        task->failed = true;
        post(task, {.error = NativeError{.domain = errorDomain, .code = code}});
    }

    // The application object lives for the process, so a report posted late finds it still there.
    static void post(std::shared_ptr<TaskShared> task, SpeechRecognitionReport report)
    {
        // The queued call moves the report to the application object's thread and keeps reports in
        // the order they were posted.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [task = std::move(task), report = std::move(report)] {
                // Cancelled on the UI thread meanwhile: the report is dropped.
                if (task->cancelled || !task->handler)
                    return;
                // A copy, because the handler may cancel its own task, which clears the stored
                // handler while it is still running.
                const SpeechRecognizer::ReportHandler handler = task->handler;
                runGuarded(QStringLiteral("pocketsphinx_speech_recognizer.report"), [&] { handler(report); });
            },
            Qt::QueuedConnection);
    }

    const QString modelFolder_;
    // Atomic because the worker writes it while isAvailable() may read it from another thread. It
    // stays false until a load was tried.
    std::atomic<bool> loadFailed_ = false;
    bool loadAttempted_ = false;
    cmd_ln_t* config_ = nullptr;
    ps_decoder_t* decoder_ = nullptr;
    std::shared_ptr<TaskShared> current_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    // Declared last, so the thread starts only after the members it uses have been initialised.
    std::thread thread_;
};

class PocketsphinxSpeechRecognizer::Task final : public SpeechRecognitionTask {
public:
    Task(std::shared_ptr<Worker> worker, ReportHandler handler)
        : worker_(std::move(worker))
        , shared_(std::make_shared<TaskShared>())
    {
        shared_->handler = std::move(handler);
    }

    ~Task() override { cancel(); }

    void append(std::span<const qint16> samples) override
    {
        // The samples are copied because they are decoded later, when the caller's buffer may be
        // gone. An empty buffer makes no job and so no partial report.
        if (!samples.empty())
            worker_->enqueue(shared_, std::vector<qint16>(samples.begin(), samples.end()), false);
    }

    void endAudio() override
    {
        // Only the first call queues the end. A second end job would find no open utterance, start
        // a new one and report twice.
        bool expected = false;
        if (audioEnded_.compare_exchange_strong(expected, true))
            worker_->enqueue(shared_, {}, true);
    }

    void cancel() override
    {
        // The flag makes the worker skip jobs still queued; dropping the handler releases what it
        // captured.
        shared_->cancelled = true;
        shared_->handler = nullptr;
    }

private:
    std::shared_ptr<Worker> worker_;
    std::shared_ptr<TaskShared> shared_;
    std::atomic<bool> audioEnded_ = false;
};

// The presence check reads the folder before the worker takes it over by move; this relies on
// modelPresent_ being declared before worker_.
PocketsphinxSpeechRecognizer::PocketsphinxSpeechRecognizer(QString modelFolder)
    : modelPresent_(hasModel(modelFolder))
    , worker_(std::make_shared<Worker>(std::move(modelFolder)))
{
}

PocketsphinxSpeechRecognizer::~PocketsphinxSpeechRecognizer() = default;

QString PocketsphinxSpeechRecognizer::debianEnglishModelFolder()
{
    return QStringLiteral(KELMORA_POCKETSPHINX_MODEL_DIR);
}

bool PocketsphinxSpeechRecognizer::hasModel(const QString& modelFolder)
{
    // The file "mdef" stands for the whole acoustic model folder; its other files are not checked,
    // so a load can still fail after this returns true.
    return QFileInfo(acousticModelPath(modelFolder) + QStringLiteral("/mdef")).isFile()
        && QFileInfo(languageModelPath(modelFolder)).isFile() && QFileInfo(dictionaryPath(modelFolder)).isFile();
}

bool PocketsphinxSpeechRecognizer::recognizes(const QString& locale) const
{
    // The match is exact: "en_US" or plain "en" is not recognised.
    return locale == u"en-US" || locale == u"en-GB";
}

bool PocketsphinxSpeechRecognizer::isAvailable() const
{
    // Until the first audio is decoded this rests on the files alone; a failed load then turns it
    // false for good.
    return modelPresent_ && !worker_->hasFailedToLoad();
}

// Does no decoding work itself: the model is loaded with the first job, and a failure arrives
// through the handler, not as a null task.
std::shared_ptr<SpeechRecognitionTask> PocketsphinxSpeechRecognizer::startTask(const QString& /*locale*/,
                                                                               ReportHandler handler)
{
    return std::make_shared<Task>(worker_, std::move(handler));
}

} // namespace kelmora::platform
