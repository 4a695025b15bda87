#pragma once

#include "host/platform/voice_catalog/installed_voice.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora::platform {

// What the platform reports may have changed the voice list.
enum class VoiceCatalogChange { applicationBecameActive, availableVoicesChanged };

// The voices the machine can speak with.
class VoiceCatalog {
public:
    // Ends a watch of changes when destroyed.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~VoiceCatalog() = default;

    // Every installed voice, in the platform's order. Safe on any thread; may take a while.
    virtual QList<InstalledVoice> speechVoices() const = 0;
    // The installed voice with that identifier. UI thread; quick.
    virtual std::optional<InstalledVoice> voiceWithIdentifier(const QString& identifier) const = 0;
    // Calls `onChange` on the UI thread for every change the platform reports, while the watch lives.
    virtual std::unique_ptr<Watch> watchChanges(std::function<void(VoiceCatalogChange)> onChange) = 0;
    // Opens the place where further voices are installed; false when the platform has none or
    // could not open it.
    virtual bool openDownloadSettings() = 0;
};

} // namespace kelmora::platform
