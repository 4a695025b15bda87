/*
 * Joins the speech engines, the application's activation signal and the desktop's settings panes
 * into one voice catalogue. A full read asks the engines and remembers the answer, and lookups by
 * identifier search that remembered answer. A watch just reports activation and reads nothing
 * itself, so lookups find newly installed voices only after the next full read.
 */
#include "host/platform/voice_catalog/linux_voice_catalog.h"

#include "base/detached_task.h"

#include <QGuiApplication>

#include <algorithm>

namespace kelmora::platform {

namespace {

class ApplicationActivationWatch final : public VoiceCatalog::Watch {
public:
    explicit ApplicationActivationWatch(std::function<void(VoiceCatalogChange)> onChange)
    {
        // Without a QGuiApplication the cast gives null: the watch is still valid but never
        // reports, and disconnecting its default connection does nothing.
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!application)
            return;
        connection_ = QObject::connect(application, &QGuiApplication::applicationStateChanged,
                                       guardQtCallback(QStringLiteral("linux_voice_catalog.activation"),
                                                       [onChange = std::move(onChange)](Qt::ApplicationState state) {
                                                           // The signal also fires when the application is
                                                           // hidden or becomes inactive; those states are not
                                                           // reported.
                                                           if (state == Qt::ApplicationActive)
                                                               onChange(VoiceCatalogChange::applicationBecameActive);
                                                       }));
    }
    // The connection is tied to the application, not to this watch, so without the disconnect the
    // callback would go on being called after the watch is gone.
    ~ApplicationActivationWatch() override { QObject::disconnect(connection_); }

private:
    QMetaObject::Connection connection_;
};

} // namespace

LinuxVoiceCatalog::LinuxVoiceCatalog(std::shared_ptr<LinuxSpeechEngines> engines,
                                     std::shared_ptr<SettingsPanes> desktop)
    : engines_(std::move(engines))
    , desktop_(std::move(desktop))
{
}

std::vector<const LinuxVoice*> LinuxVoiceCatalog::readVoices() const
{
    // Asked before the lock is taken, so a slow answer from the engines does not hold up a lookup
    // waiting for the mutex.
    std::vector<const LinuxVoice*> voices = engines_->availableVoices();
    const std::scoped_lock lock(mutex_);
    lastRead_ = voices;
    return voices;
}

QList<InstalledVoice> LinuxVoiceCatalog::speechVoices() const
{
    QList<InstalledVoice> voices;
    for (const LinuxVoice* voice : readVoices())
        voices.append(voice->voice);
    return voices;
}

std::optional<InstalledVoice> LinuxVoiceCatalog::voiceWithIdentifier(const QString& identifier) const
{
    // None means never read, which differs from an empty list: after a read that found no voices,
    // a lookup fails at once without asking the engines again.
    std::optional<std::vector<const LinuxVoice*>> known;
    {
        const std::scoped_lock lock(mutex_);
        known = lastRead_;
    }
    // The lock above must be released by now, because readVoices takes the same non-recursive
    // mutex.
    const std::vector<const LinuxVoice*> voices = known ? *std::move(known) : readVoices();
    const auto found = std::find_if(voices.begin(), voices.end(),
                                    [&](const LinuxVoice* voice) { return voice->voice.identifier == identifier; });
    if (found == voices.end())
        return std::nullopt;
    return (*found)->voice;
}

std::unique_ptr<VoiceCatalog::Watch> LinuxVoiceCatalog::watchChanges(std::function<void(VoiceCatalogChange)> onChange)
{
    return std::make_unique<ApplicationActivationWatch>(std::move(onChange));
}

bool LinuxVoiceCatalog::openDownloadSettings()
{
    return desktop_->open(SettingsPane::softwareInstaller);
}

} // namespace kelmora::platform
