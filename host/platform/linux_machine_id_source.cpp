#include "host/platform/linux_machine_id_source.h"

#include "app/core/file_work_queue.h"
#include "app/core/text.h"

#include <QFile>

namespace kelmora::platform {

namespace {

// A machine-id file is 32 hexadecimal digits and a line break; nothing longer is read.
constexpr qint64 longestFileRead = 256;

std::optional<QString> readFirstMachineId(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString id = text::trim(QString::fromUtf8(file.read(longestFileRead)));
        if (!id.isEmpty())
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
