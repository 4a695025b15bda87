#pragma once

#include "host/platform/voice_catalog/voice_catalog.h"

#include <condition_variable>
#include <mutex>

namespace kelmora::platform {

// A voice list under a test's control. Reads can be held (they block their thread until
// released), so that a test can let a read miss its deadline.
class ScriptedVoiceCatalog final : public VoiceCatalog {
public:
    ~ScriptedVoiceCatalog() override;

    QList<InstalledVoice> speechVoices() const override;
    std::optional<InstalledVoice> voiceWithIdentifier(const QString& identifier) const override;
    std::unique_ptr<Watch> watchChanges(std::function<void(VoiceCatalogChange)> onChange) override;
    bool openDownloadSettings() override;

    void setVoices(QList<InstalledVoice> voices);
    // Reads started from now on wait until release().
    void holdReads();
    void releaseReads();
    int readCount() const;

    // Reports a change to every live watch.
    void reportChange(VoiceCatalogChange change);
    int watchCount() const { return int(watchers_->size()); }

    void setDownloadSettingsOpen(bool opens) { downloadSettingsOpen_ = opens; }
    int downloadSettingsOpenCount() const { return downloadSettingsOpenCount_; }

private:
    class ScriptedWatch;
    using Watchers = std::vector<std::function<void(VoiceCatalogChange)>*>;

    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    QList<InstalledVoice> voices_;
    bool held_ = false;
    mutable int readCount_ = 0;
    std::shared_ptr<Watchers> watchers_ = std::make_shared<Watchers>();
    bool downloadSettingsOpen_ = true;
    int downloadSettingsOpenCount_ = 0;
};

} // namespace kelmora::platform
