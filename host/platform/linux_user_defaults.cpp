#include "host/platform/linux_user_defaults.h"

#include "app/core/atomic_file.h"
#include "host/platform/posix_locale_languages.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtConcurrent>
#include <nlohmann/json.hpp>

namespace kelmora::platform {

namespace {

using Json = nlohmann::ordered_json;

// The key the application's languages are kept under.
constexpr const char* languagesKey = "AppleLanguages";

std::optional<QStringList> readLanguages(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!document.is_object() || !document.contains(languagesKey) || !document[languagesKey].is_array())
        return std::nullopt;
    QStringList languages;
    for (const Json& entry : document[languagesKey]) {
        if (!entry.is_string())
            return std::nullopt;
        languages << QString::fromStdString(entry.get<std::string>());
    }
    return languages;
}

// The failure's description, or none when the languages were written.
std::optional<QString> writeLanguages(const QString& path, const QStringList& languages)
{
    if (path.isEmpty())
        return QStringLiteral("no configuration folder to keep settings in");
    Json list = Json::array();
    for (const QString& language : languages)
        list.push_back(language.toStdString());
    const std::string text = Json{{languagesKey, list}}.dump() + '\n';
    try {
        writeFileAtomically(path, QByteArray::fromStdString(text));
    } catch (const FileWriteFailure& failure) {
        return failure.reason();
    }
    return std::nullopt;
}

} // namespace

LinuxUserDefaults::LinuxUserDefaults(QProcessEnvironment environment, QString settingsPath)
    : environment_(std::move(environment))
    , settingsPath_(std::move(settingsPath))
{
    fileWorker_.setMaxThreadCount(1);
}

LinuxUserDefaults::LinuxUserDefaults()
    : LinuxUserDefaults(QProcessEnvironment::systemEnvironment(), defaultSettingsPath())
{
}

QString LinuxUserDefaults::defaultSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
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
    co_return co_await QtConcurrent::run(&fileWorker_, readLanguages, settingsPath_);
}

QCoro::Task<> LinuxUserDefaults::saveApplicationLanguages(QStringList languages)
{
    const QString path = settingsPath_;
    const std::optional<QString> failure = co_await QtConcurrent::run(&fileWorker_, writeLanguages, path, languages);
    if (failure)
        throw FileWriteFailure(path, *failure);
}

} // namespace kelmora::platform
