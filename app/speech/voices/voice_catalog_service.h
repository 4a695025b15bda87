#pragma once

#include "app/channels/contracts/system_voice_catalog.h"
#include "app/core/model/system_voice.h"

#include <QList>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

namespace kelmora {

// The one shared, change-notifying holder of the installed voice list. Every outcome replaces
// it: a list clears the error, a failure (or the end of watching) clears the list. Watching is
// counted: the first start subscribes to the host's list and its changes, the last stop ends
// that. Nothing changes and nobody is notified after dispose().
class VoiceCatalogService : public QObject {
    Q_OBJECT
public:
    explicit VoiceCatalogService(SystemVoiceCatalog& catalog, QObject* parent = nullptr);
    ~VoiceCatalogService() override;

    // In the host's order; none before the first list and after a failure.
    const std::optional<QList<SystemVoice>>& voices() const noexcept { return voices_; }
    std::exception_ptr error() const noexcept { return error_; }

    // One fresh read; never fails (its outcome lands in voices() and error()).
    QCoro::Task<void> refresh();
    void start();
    // Completes when the host has seen the end of watching (at once while others still watch).
    QCoro::Task<void> stop();
    // The listed voice with that id, an English locale and that gender.
    std::optional<SystemVoice> savedVoice(TutorVoiceGender gender, const std::optional<QString>& voiceId) const;
    bool containsSavedVoice(TutorVoiceGender gender, const std::optional<QString>& voiceId) const;
    // Fails with the host's failure.
    QCoro::Task<void> openDownloadSettings();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void acceptList(const QList<SystemVoice>& voices);
    void acceptFailure(std::exception_ptr failure);
    void acceptWatchEnd();

    SystemVoiceCatalog* catalog_;
    std::optional<QList<SystemVoice>> voices_;
    std::exception_ptr error_;
    std::shared_ptr<VoiceListWatch> watch_;
    int startCount_ = 0;
    bool disposed_ = false;
};

} // namespace kelmora
