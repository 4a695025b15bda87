#pragma once

#include "host/platform/voice_catalog/voice_catalog.h"

#include <QString>

#include <memory>
#include <mutex>

namespace kelmora::host {

// The voice list of the voice-catalogue profiles, read from the gate file over the system's
// catalogue: a top-level array of voices is added after the system's voices, an object whose
// "voices" member is such an array replaces them. A voice is an object of "id", "name",
// "locale" (English, "_" read as "-"), "gender" ("female" or "male") and optionally "quality";
// malformed voices are left out, a malformed file changes nothing. Changes of the file's folder
// and writes of the file count as changes of the voice list.
class ControlledVoiceCatalogExtras final : public platform::VoiceCatalog {
public:
    // The voices the file gives, and whether they replace the system's.
    struct Items {
        QList<platform::InstalledVoice> voices;
        bool replaces = false;
    };

    ControlledVoiceCatalogExtras(QString path, std::shared_ptr<platform::VoiceCatalog> system);

    // None for an unreadable file, invalid JSON or another shape. Blocking.
    std::optional<Items> rawItems() const;

    QList<platform::InstalledVoice> speechVoices() const override;
    std::optional<platform::InstalledVoice> voiceWithIdentifier(const QString& identifier) const override;
    std::unique_ptr<Watch> watchChanges(std::function<void(platform::VoiceCatalogChange)> onChange) override;
    bool openDownloadSettings() override;

private:
    const QString path_;
    const std::shared_ptr<platform::VoiceCatalog> system_;
    // The extras of the last read, for quick look-ups on the UI thread.
    mutable std::mutex lastExtrasMutex_;
    mutable QList<platform::InstalledVoice> lastExtras_;
};

} // namespace kelmora::host
