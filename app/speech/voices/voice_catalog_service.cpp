/*
 * Feeds one cached result from two sources: the long-lived watch opened by start() and the one-off
 * read in refresh(). Both hand their outcome to the accept methods, which store a list or an error
 * and then emit changed(), so listeners read voices() and error() after the signal. Results can
 * arrive after the service is gone, so the callbacks and the refresh coroutine check a QPointer
 * before touching members.
 */
#include "app/speech/voices/voice_catalog_service.h"

#include "base/detached_task.h"
#include "base/errors.h"

#include <QPointer>

namespace kelmora {

VoiceCatalogService::VoiceCatalogService(SystemVoiceCatalog& catalog, QObject* parent)
    : QObject(parent)
    , catalog_(&catalog)
{
}

VoiceCatalogService::~VoiceCatalogService()
{
    // The cancel runs detached because a destructor cannot await it.
    if (watch_)
        runDetached(watch_->cancel(), QStringLiteral("voice_catalog.stop"));
}

QCoro::Task<void> VoiceCatalogService::refresh()
{
    const QPointer<VoiceCatalogService> self(this);
    QList<SystemVoice> voices;
    try {
        voices = co_await catalog_->refreshInstalledVoices();
    } catch (...) {
        if (self)
            acceptFailure(std::current_exception());
        co_return;
    }
    if (self)
        acceptList(voices);
}

void VoiceCatalogService::start()
{
    if (disposed_)
        return;
    // Counted even when a watch is open, so each start() needs its own stop(): after two starts,
    // the first stop() leaves 1 and returns, the second reaches 0 and cancels.
    ++startCount_;
    if (watch_)
        return;
    const QPointer<VoiceCatalogService> self(this);
    SystemVoiceCatalog::WatchHandlers handlers;
    handlers.onVoices = [self](const QList<SystemVoice>& voices) {
        if (self)
            self->acceptList(voices);
    };
    handlers.onFailure = [self](std::exception_ptr failure) {
        if (self)
            self->acceptFailure(failure);
    };
    handlers.onDone = [self] {
        if (self)
            self->acceptWatchEnd();
    };
    watch_ = catalog_->watchInstalledVoices(std::move(handlers));
}

QCoro::Task<void> VoiceCatalogService::stop()
{
    // Covers a stop() that comes after dispose(), which has already zeroed the count and cancelled
    // the watch.
    if (startCount_ == 0)
        co_return;
    if (--startCount_ > 0)
        co_return;
    // Cleared before the wait, so a start() that arrives while the cancel is pending opens a new
    // watch instead of finding the old one.
    const std::shared_ptr<VoiceListWatch> watch = std::exchange(watch_, nullptr);
    if (watch)
        co_await watch->cancel();
}

std::optional<SystemVoice> VoiceCatalogService::savedVoice(TutorVoiceGender gender,
                                                           const std::optional<QString>& voiceId) const
{
    if (!voiceId || !voices_)
        return std::nullopt;
    for (const SystemVoice& voice : *voices_) {
        if (voice.id == *voiceId && voice.locale.startsWith(QStringLiteral("en-")) && voice.gender == gender)
            return voice;
    }
    return std::nullopt;
}

bool VoiceCatalogService::containsSavedVoice(TutorVoiceGender gender, const std::optional<QString>& voiceId) const
{
    return savedVoice(gender, voiceId).has_value();
}

QCoro::Task<void> VoiceCatalogService::openDownloadSettings()
{
    co_await catalog_->openDownloadSettings();
}

void VoiceCatalogService::dispose()
{
    disposed_ = true;
    startCount_ = 0;
    if (const std::shared_ptr<VoiceListWatch> watch = std::exchange(watch_, nullptr))
        runDetached(watch->cancel(), QStringLiteral("voice_catalog.dispose"));
}

void VoiceCatalogService::acceptList(const QList<SystemVoice>& voices)
{
    if (disposed_)
        return;
    voices_ = voices;
    error_ = nullptr;
    Q_EMIT changed();
}

void VoiceCatalogService::acceptFailure(std::exception_ptr failure)
{
    if (disposed_)
        return;
    voices_.reset();
    error_ = failure;
    Q_EMIT changed();
}

void VoiceCatalogService::acceptWatchEnd()
{
    if (disposed_)
        return;
    voices_.reset();
    error_ = std::make_exception_ptr(StateError(QStringLiteral("The system voice catalog stopped updating.")));
    Q_EMIT changed();
}

} // namespace kelmora
