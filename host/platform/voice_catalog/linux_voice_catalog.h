#pragma once

#include "host/platform/speech_synthesis/linux_speech_engines.h"
#include "host/platform/voice_catalog/voice_catalog.h"

#include <mutex>

namespace kelmora::platform {

// The curated voices of espeak-ng and flite that this machine has. The engines' voices come
// with their packages, so the list changes only between runs; the application becoming active
// is the one change reported. There is no place to install further voices from here.
class LinuxVoiceCatalog final : public VoiceCatalog {
public:
    explicit LinuxVoiceCatalog(std::shared_ptr<LinuxSpeechEngines> engines);

    QList<InstalledVoice> speechVoices() const override;
    std::optional<InstalledVoice> voiceWithIdentifier(const QString& identifier) const override;
    std::unique_ptr<Watch> watchChanges(std::function<void(VoiceCatalogChange)> onChange) override;
    bool openDownloadSettings() override;

private:
    // Asks the engines once; later calls reuse the answer.
    const std::vector<const LinuxVoice*>& availableVoices() const;

    std::shared_ptr<LinuxSpeechEngines> engines_;
    mutable std::once_flag asked_;
    mutable std::vector<const LinuxVoice*> available_;
};

} // namespace kelmora::platform
