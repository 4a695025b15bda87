/*
 * Serves a voice list from memory, blocks full reads on a condition variable while they are held,
 * and passes on changes when told to. The mutex covers the voices, the hold and the read count,
 * which reading threads share with the test. The watcher list and the download settings values are
 * used without it, so they belong on one thread.
 */
#include "host/platform/voice_catalog/scripted_voice_catalog.h"

#include <algorithm>

namespace kelmora::platform {

// Registers the address of its own callback and removes that same address when destroyed, so the
// object must stay where it was created. Sharing ownership of the list lets a watch outlive the
// catalogue.
class ScriptedVoiceCatalog::ScriptedWatch final : public VoiceCatalog::Watch {
public:
    ScriptedWatch(std::shared_ptr<Watchers> watchers, std::function<void(VoiceCatalogChange)> onChange)
        : watchers_(std::move(watchers))
        , onChange_(std::move(onChange))
    {
        watchers_->push_back(&onChange_);
    }
    ~ScriptedWatch() override { std::erase(*watchers_, &onChange_); }

private:
    std::shared_ptr<Watchers> watchers_;
    std::function<void(VoiceCatalogChange)> onChange_;
};

ScriptedVoiceCatalog::~ScriptedVoiceCatalog()
{
    releaseReads();
}

QList<InstalledVoice> ScriptedVoiceCatalog::speechVoices() const
{
    std::unique_lock lock(mutex_);
    // Counted before the wait, so a test can see from readCount() that a read has started while it
    // is still blocked.
    ++readCount_;
    // Waiting gives up the mutex, so setVoices() still works during a hold, and the held read then
    // returns the newer list.
    released_.wait(lock, [this] { return !held_; });
    return voices_;
}

std::optional<InstalledVoice> ScriptedVoiceCatalog::voiceWithIdentifier(const QString& identifier) const
{
    // Ignores a hold and is not counted as a read.
    const std::scoped_lock lock(mutex_);
    const auto found = std::find_if(voices_.begin(), voices_.end(),
                                    [&](const InstalledVoice& voice) { return voice.identifier == identifier; });
    if (found == voices_.end())
        return std::nullopt;
    return *found;
}

std::unique_ptr<VoiceCatalog::Watch>
ScriptedVoiceCatalog::watchChanges(std::function<void(VoiceCatalogChange)> onChange)
{
    return std::make_unique<ScriptedWatch>(watchers_, std::move(onChange));
}

bool ScriptedVoiceCatalog::openDownloadSettings()
{
    ++downloadSettingsOpenCount_;
    return downloadSettingsOpen_;
}

void ScriptedVoiceCatalog::setVoices(QList<InstalledVoice> voices)
{
    const std::scoped_lock lock(mutex_);
    voices_ = std::move(voices);
}

void ScriptedVoiceCatalog::holdReads()
{
    const std::scoped_lock lock(mutex_);
    held_ = true;
}

void ScriptedVoiceCatalog::releaseReads()
{
    {
        const std::scoped_lock lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

int ScriptedVoiceCatalog::readCount() const
{
    const std::scoped_lock lock(mutex_);
    return readCount_;
}

void ScriptedVoiceCatalog::reportChange(VoiceCatalogChange change)
{
    // Iterates over a copy, so a callback that adds a watch does not disturb the loop; the new
    // watch is not told of this change.
    const Watchers watchers = *watchers_;
    for (auto* onChange : watchers)
        (*onChange)(change);
}

} // namespace kelmora::platform
