/*
 * Gets languages from two sources: the process environment for the system's, and a JSON settings
 * file for the application's own. The file methods are coroutines that await helpers for the disk
 * access. An empty settings path means there is nowhere to keep settings: loading then gives no
 * list, while saving throws.
 */
#include "host/platform/user_defaults/linux_user_defaults.h"

#include "base/atomic_file.h"
#include "base/file_error.h"
#include "base/file_read.h"
#include "base/file_work_queue.h"
#include "base/json.h"
#include "host/platform/user_defaults/posix_locale_languages.h"

#include <QDir>
#include <QStandardPaths>

namespace kelmora::platform {

namespace {

// The key the application's languages are kept under.
constexpr std::string_view languagesKey = "AppleLanguages";

// The saved list, or none when the file is missing, unreadable or holds no list of texts.
std::optional<QStringList> readLanguages(const QString& path)
{
    try {
        const std::optional<QByteArray> contents = readWholeFileIfPresent(path);
        if (!contents)
            return std::nullopt;
        const json::Json document = json::decode(*contents);
        const json::Json* list = json::findMember(document, languagesKey);
        if (!list || !list->is_array())
            return std::nullopt;
        QStringList languages;
        for (const json::Json& entry : *list) {
            // One entry that is not text rejects the whole list: ["de", 5] gives none, not "de".
            // An empty array is still a list and gives an empty one.
            if (!entry.is_string())
                return std::nullopt;
            languages << json::toQString(entry.get_ref<const std::string&>());
        }
        return languages;
    } catch (const FormatError&) {
        return std::nullopt;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

QByteArray encodeLanguages(const QStringList& languages)
{
    json::Json list = json::Json::array();
    for (const QString& language : languages)
        list.push_back(json::toUtf8(language));
    // Built afresh with this single key, so a save replaces the whole content of the file.
    json::Json document = json::Json::object();
    document[std::string(languagesKey)] = std::move(list);
    return json::encode(document) + '\n';
}

} // namespace

LinuxUserDefaults::LinuxUserDefaults(QProcessEnvironment environment, QString settingsPath)
    : environment_(std::move(environment))
    , settingsPath_(std::move(settingsPath))
{
}

LinuxUserDefaults::LinuxUserDefaults()
    : LinuxUserDefaults(QProcessEnvironment::systemEnvironment(), defaultSettingsPath())
{
}

QString LinuxUserDefaults::defaultSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty or relative folder gives an empty path, which loading and saving check for; a
    // relative one would depend on the working directory.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {};
    return folder + QStringLiteral("/Kelmora/user-defaults.json");
}

QStringList LinuxUserDefaults::systemLanguages() const
{
    return languagesOfEnvironment(environment_);
}

QCoro::Task<std::optional<QStringList>> LinuxUserDefaults::applicationLanguages()
{
    // A copy in the coroutine's own frame, so the path does not depend on this object while the
    // read is awaited.
    const QString path = settingsPath_;
    if (path.isEmpty())
        co_return std::nullopt;
    std::optional<QStringList> languages;
    // The references point to locals of the coroutine, which last across the await; the result is
    // used only after it.
    std::function<void()> read = [&languages, &path] { languages = readLanguages(path); };
    co_await runFileWork(path, std::move(read));
    co_return languages;
}

QCoro::Task<> LinuxUserDefaults::saveApplicationLanguages(QStringList languages)
{
    // Thrown inside a coroutine, so the error reaches the caller when it awaits the task.
    if (settingsPath_.isEmpty())
        throw FileError({.code = QStringLiteral("file_folder_create_failed"),
                         .path = QStringLiteral("Kelmora/user-defaults.json"),
                         .osMessage = QStringLiteral("no configuration folder to keep settings in")});
    QString path = settingsPath_;
    // Path and contents are complete before the await and are handed over by move, so the write
    // needs nothing from this object.
    QByteArray contents = encodeLanguages(languages);
    co_await replaceFileInBackground(std::move(path), std::move(contents));
}

} // namespace kelmora::platform
