/*
 * Keeps a flat JSON object of texts on disk that hands a profile from one instance to its
 * relaunched successor. The old instance records profile, mark and time stamp in one write; the
 * new one takes them out again and judges the stamp's age. Nothing is cached between calls: each
 * operation starts from the file's current content. An Error while reading ends as "no value", and
 * one while writing is dropped, so callers get no sign of either.
 */
#include "host/e2e_setup_boundary/setup_e2e_debug_state.h"

#include "base/app_support_paths.h"
#include "base/atomic_file.h"
#include "base/errors.h"
#include "base/file_read.h"
#include "base/json.h"
#include "host/e2e_setup_boundary/setup_e2e_profile.h"

#include <QDir>
#include <QFile>

#include <map>

namespace kelmora::host {
namespace {

using TextMap = std::map<QString, QString>;

// None for a missing or unreadable file and for anything but an object of texts.
std::optional<TextMap> readTexts(const QString& path)
{
    try {
        const std::optional<QByteArray> content = readWholeFileIfPresent(path);
        if (!content)
            return std::nullopt;
        const json::Json object = json::decode(*content);
        if (!object.is_object())
            return std::nullopt;
        TextMap texts;
        // One value that is not a text voids the whole object, the good entries before it
        // included.
        for (const auto& [key, value] : object.items()) {
            if (!value.is_string())
                return std::nullopt;
            texts[json::toQString(key)] = json::toQString(value.get<std::string>());
        }
        return texts;
    } catch (const Error&) {
        return std::nullopt;
    }
}

void writeTexts(const QString& path, const TextMap& texts)
{
    json::Json object = json::Json::object();
    for (const auto& [key, value] : texts)
        object[json::toUtf8(key)] = json::toUtf8(value);
    try {
        replaceFileAtomically(path, json::encode(object));
    } catch (const Error&) {
        // A debug state that cannot be written is no debug state.
    }
}

} // namespace

SetupE2EDebugState::SetupE2EDebugState(QString path, std::shared_ptr<Clock> clock)
    : path_(std::move(path))
    , clock_(std::move(clock))
{
}

SetupE2EDebugState SetupE2EDebugState::inSupportFolder(std::shared_ptr<Clock> clock)
{
    return SetupE2EDebugState(QDir(kelmoraSupportDirectory()).filePath(fileName), std::move(clock));
}

std::optional<QString> SetupE2EDebugState::take(const QString& key) const
{
    std::optional<TextMap> texts = readTexts(path_);
    if (!texts)
        return std::nullopt;
    const auto found = texts->find(key);
    if (found == texts->end())
        return std::nullopt;
    // Copied before the erase, which destroys the map entry that `found` points to.
    const QString value = found->second;
    texts->erase(found);
    if (texts->empty())
        QFile::remove(path_);
    else
        writeTexts(path_, *texts);
    return value;
}

void SetupE2EDebugState::set(const QString& key, const QString& value) const
{
    // An undecodable file counts as empty here, so this write replaces all of its old content.
    TextMap texts = readTexts(path_).value_or(TextMap{});
    texts[key] = value;
    writeTexts(path_, texts);
}

std::optional<SetupE2EDebugState::PendingRecovery> SetupE2EDebugState::takePendingRecovery() const
{
    // All three keys are taken before the first check, so that a stale or incomplete recovery is
    // used up too instead of waiting for the next launch.
    const std::optional<QString> profile = take(profileKey);
    const bool accessibilityMark = take(accessibilityKey).has_value();
    const std::optional<QString> writtenAt = take(writtenAtKey);
    if (!profile || !writtenAt)
        return std::nullopt;
    const QDateTime stamp = QDateTime::fromString(*writtenAt, Qt::ISODateWithMs);
    if (!stamp.isValid())
        return std::nullopt;
    const qint64 ageMilliseconds = stamp.msecsTo(clock_->now());
    // The limit is 120 s, or 120000 ms: an age of exactly 120000 still passes and 120001 does not.
    // A stamp from the future, as after the clock was set back, gives a negative age and is
    // refused.
    if (ageMilliseconds < 0 || ageMilliseconds > std::chrono::milliseconds(maximumAge).count())
        return std::nullopt;
    return PendingRecovery{.profile = *profile, .accessibilityMark = accessibilityMark};
}

void SetupE2EDebugState::recordPermissionRecoveryRestart(const CommandLine& commandLine) const
{
    const std::optional<QString> profile = commandLine.firstValueOf(switches::e2eSetupBoundary);
    if (!profile || !setupE2EProfileNamed(*profile))
        return;
    // Profile and stamp go into the same write, since takePendingRecovery() gives nothing when
    // either is absent.
    TextMap texts = readTexts(path_).value_or(TextMap{});
    texts[profileKey] = *profile;
    if (commandLine.contains(switches::e2eAccessibilityBridge))
        texts[accessibilityKey] = QStringLiteral("true");
    // UTC puts a "Z" into the text, so the stamp reads back as the same instant whatever the local
    // time zone is.
    texts[writtenAtKey] = clock_->now().toUTC().toString(Qt::ISODateWithMs);
    writeTexts(path_, texts);
}

void SetupE2EDebugState::forgetPermissionRecoveryRestart() const
{
    take(profileKey);
    take(accessibilityKey);
    take(writtenAtKey);
}

} // namespace kelmora::host
