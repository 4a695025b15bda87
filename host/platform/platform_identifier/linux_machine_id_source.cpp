#include "host/platform/platform_identifier/linux_machine_id_source.h"

#include "base/file_read.h"
#include "base/file_work_queue.h"
#include "base/text.h"

#include <algorithm>

namespace kelmora::platform {

namespace {

// A machine id is 32 hexadecimal digits. Anything else, such as systemd's "uninitialized" in an
// image before its first boot, is shared by many machines and would give them one device header.
bool isMachineId(const QString& text)
{
    constexpr qsizetype machineIdLength = 32;
    return text.size() == machineIdLength && std::all_of(text.begin(), text.end(), [](QChar c) {
               const char16_t unit = c.unicode();
               return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f')
                   || (unit >= u'A' && unit <= u'F');
           });
}

// The first file's id (32 hexadecimal digits and a line break in a machine-id file).
std::optional<QString> readFirstMachineId(const QStringList& paths)
{
    for (const QString& path : paths) {
        std::optional<QByteArray> contents;
        try {
            contents = readWholeFileIfPresent(path);
        } catch (const FileError&) {
            continue; // unreadable: try the next file
        }
        const QString id = contents ? text::trim(QString::fromUtf8(*contents)) : QString();
        if (isMachineId(id))
            return id;
    }
    return std::nullopt;
}

} // namespace

LinuxMachineIdSource::LinuxMachineIdSource(QStringList paths)
    : paths_(std::move(paths))
{
}

QCoro::Task<std::optional<QString>> LinuxMachineIdSource::readPlatformIdentifier()
{
    const QStringList paths = paths_;
    if (paths.isEmpty())
        co_return std::nullopt;
    std::optional<QString> id;
    std::function<void()> read = [&id, &paths] { id = readFirstMachineId(paths); };
    QString queue = paths.first();
    co_await runFileWork(std::move(queue), std::move(read));
    co_return id;
}

} // namespace kelmora::platform
