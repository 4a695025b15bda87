#pragma once

#include "host/platform/settings_panes/settings_panes.h"
#include "host/platform/speech_synthesis/linux_speech_engines.h"
#include "host/platform/voice_catalog/voice_catalog.h"

#include <mutex>

namespace kelmora::platform {

// The curated voices of espeak-ng and flite that this machine has, asked of the engines at every
// read: the engines' voices come with their packages, and the application becoming active (as
// after installing one) is the change reported. Further voices are installed with the desktop's
// software manager.
class LinuxVoiceCatalog final : public VoiceCatalog {
public:
    LinuxVoiceCatalog(std::shared_ptr<LinuxSpeechEngines> engines, std::shared_ptr<SettingsPanes> desktop);

    QList<InstalledVoice> speechVoices() const override;
    std::optional<InstalledVoice> voiceWithIdentifier(const QString& identifier) const override;
    std::unique_ptr<Watch> watchChanges(std::function<void(VoiceCatalogChange)> onChange) override;
    bool openDownloadSettings() override;

private:
    // Asks the engines and keeps the answer for voiceWithIdentifier.
    std::vector<const LinuxVoice*> readVoices() const;

    std::shared_ptr<LinuxSpeechEngines> engines_;
    std::shared_ptr<SettingsPanes> desktop_;
    mutable std::mutex mutex_;
    mutable std::optional<std::vector<const LinuxVoice*>> lastRead_;
};

} // namespace kelmora::platform
