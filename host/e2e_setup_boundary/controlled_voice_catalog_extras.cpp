/*
 * Lays the voices of a JSON file over another voice catalogue. A listing reads the file anew and
 * stores its voices under a mutex; look-ups by identifier search that stored list before they ask
 * the other catalogue, so they see the file as of the last listing. Watching sends changes of the
 * file and of the other catalogue to one callback.
 */
#include "host/e2e_setup_boundary/controlled_voice_catalog_extras.h"

#include "base/detached_task.h"
#include "base/errors.h"
#include "base/file_read.h"
#include "base/json.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace kelmora::host {
namespace {

using platform::InstalledVoice;
using platform::InstalledVoiceGender;
using platform::InstalledVoiceQuality;

// A missing member, a member of another type and an empty string all give none, so callers need a
// single check.
std::optional<QString> nonEmptyText(const json::Json& item, std::string_view key)
{
    const json::Json* member = json::findMember(item, key);
    if (!member || !member->is_string() || member->get<std::string>().empty())
        return std::nullopt;
    return json::toQString(member->get<std::string>());
}

// None tells voicesOf to skip this entry and go on with the next one.
std::optional<InstalledVoice> voiceOf(const json::Json& item)
{
    const std::optional<QString> id = nonEmptyText(item, "id");
    const std::optional<QString> name = nonEmptyText(item, "name");
    const json::Json* locale = json::findMember(item, "locale");
    const json::Json* gender = json::findMember(item, "gender");
    if (!id || !name || !locale || !locale->is_string() || !gender || !gender->is_string())
        return std::nullopt;
    // The replacement comes before the prefix test, so "en_GB" becomes "en-GB" and passes. A bare
    // "en" is turned down, because the prefix includes the hyphen.
    const QString language = json::toQString(locale->get<std::string>()).replace(u'_', u'-');
    if (!language.startsWith(QStringLiteral("en-")))
        return std::nullopt;
    const std::string genderText = gender->get<std::string>();
    if (genderText != "female" && genderText != "male")
        return std::nullopt;
    // Quality cannot reject a voice: a missing, non-text or unknown value falls through to
    // standard.
    const json::Json* quality = json::findMember(item, "quality");
    const std::string qualityText = quality && quality->is_string() ? quality->get<std::string>() : std::string();
    return InstalledVoice{
        .identifier = *id,
        .name = *name,
        .language = language,
        .gender = genderText == "female" ? InstalledVoiceGender::female : InstalledVoiceGender::male,
        .quality = qualityText == "premium" ? InstalledVoiceQuality::premium
            : qualityText == "enhanced"     ? InstalledVoiceQuality::enhanced
                                            : InstalledVoiceQuality::standard,
    };
}

// An item that is no object spoils the whole list, while an object with bad members is only
// skipped. An empty array gives an empty list rather than none, so a file that replaces the
// system's voices with it leaves no voices to list.
std::optional<QList<InstalledVoice>> voicesOf(const json::Json& items)
{
    if (!items.is_array())
        return std::nullopt;
    QList<InstalledVoice> voices;
    for (const json::Json& item : items) {
        if (!item.is_object())
            return std::nullopt;
        if (std::optional<InstalledVoice> voice = voiceOf(item))
            voices.append(*voice);
    }
    return voices;
}

// Ends the folder watch and the system's watch together.
class CombinedWatch final : public platform::VoiceCatalog::Watch {
public:
    CombinedWatch(std::unique_ptr<Watch> system, std::unique_ptr<QFileSystemWatcher> folder)
        : system_(std::move(system))
        , folder_(std::move(folder))
    {
    }

private:
    std::unique_ptr<Watch> system_;
    // This watcher is also the context object of its own connections, so destroying it ends them.
    std::unique_ptr<QFileSystemWatcher> folder_;
};

} // namespace

ControlledVoiceCatalogExtras::ControlledVoiceCatalogExtras(QString path, std::shared_ptr<platform::VoiceCatalog> system)
    : path_(std::move(path))
    , system_(std::move(system))
{
}

std::optional<ControlledVoiceCatalogExtras::Items> ControlledVoiceCatalogExtras::rawItems() const
{
    try {
        const std::optional<QByteArray> content = readWholeFileIfPresent(path_);
        if (!content)
            return std::nullopt;
        const json::Json list = json::decode(*content);
        if (list.is_array()) {
            std::optional<QList<InstalledVoice>> voices = voicesOf(list);
            return voices ? std::optional(Items{.voices = *voices, .replaces = false}) : std::nullopt;
        }
        const json::Json* replacement = json::findMember(list, "voices");
        std::optional<QList<InstalledVoice>> voices = replacement ? voicesOf(*replacement) : std::nullopt;
        return voices ? std::optional(Items{.voices = *voices, .replaces = true}) : std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
}

QList<InstalledVoice> ControlledVoiceCatalogExtras::speechVoices() const
{
    const std::optional<Items> items = rawItems();
    {
        // Stored even when the read gave nothing, so voices of an earlier file content can no
        // longer be found by identifier. The lock covers just this assignment; the system's
        // catalogue is asked outside it.
        const std::lock_guard lock(lastExtrasMutex_);
        lastExtras_ = items ? items->voices : QList<InstalledVoice>{};
    }
    if (items && items->replaces)
        return items->voices;
    QList<InstalledVoice> voices = system_->speechVoices();
    // Appended without a search for duplicates: an identifier present in both lists is listed
    // twice, and voiceWithIdentifier then returns the file's voice.
    if (items)
        voices.append(items->voices);
    return voices;
}

// Reads no file. Until speechVoices has run once the stored list is empty and the system's
// catalogue alone answers.
std::optional<InstalledVoice> ControlledVoiceCatalogExtras::voiceWithIdentifier(const QString& identifier) const
{
    {
        // Held for the whole search, since a listing on another thread may replace the list; the
        // returned copy is made before the lock is released.
        const std::lock_guard lock(lastExtrasMutex_);
        for (const InstalledVoice& voice : lastExtras_)
            if (voice.identifier == identifier)
                return voice;
    }
    return system_->voiceWithIdentifier(identifier);
}

std::unique_ptr<platform::VoiceCatalog::Watch>
ControlledVoiceCatalogExtras::watchChanges(std::function<void(platform::VoiceCatalogChange)> onChange)
{
    auto folder = std::make_unique<QFileSystemWatcher>();
    // The folder for a file created, replaced or deleted; the file itself for a write in place.
    folder->addPath(QFileInfo(path_).absolutePath());
    // Adding a path that does not exist fails, so for a missing file the folder watch has to
    // report its creation.
    folder->addPath(path_);
    QFileSystemWatcher* watcher = folder.get();
    const auto changed = [watcher, path = path_, onChange](const QString&) {
        runGuarded(QStringLiteral("controlled_voice_catalog.changed"), [&] {
            // A deleted or renamed file drops out of the watcher. It is added again before the
            // callback runs, so that later writes in place are noticed too.
            if (!watcher->files().contains(path))
                watcher->addPath(path);
            onChange(platform::VoiceCatalogChange::availableVoicesChanged);
        });
    };
    // Both signals share one handler, so replacing the file once can call onChange more than once.
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, changed);
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, changed);
    return std::make_unique<CombinedWatch>(system_->watchChanges(onChange), std::move(folder));
}

bool ControlledVoiceCatalogExtras::openDownloadSettings()
{
    return system_->openDownloadSettings();
}

} // namespace kelmora::host
