#include "base/app_support_paths.h"

#include <QStandardPaths>

namespace kelmora {

QString kelmoraSupportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kelmora");
}

} // namespace kelmora
