#include "host/platform/linux_machine_id_source.h"

#include "app/core/text.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent>

namespace kelmora::platform {

namespace {

// A machine-id file is 32 hexadecimal digits and a line break; anything longer is not one.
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
    co_return co_await QtConcurrent::run(readFirstMachineId, paths_);
}

} // namespace kelmora::platform
