#include "app/core/state/persistent_data_mode.h"

#include "base/errors.h"

#include <QString>

namespace kelmora {

PersistentDataMode parsePersistentDataMode(QStringView name)
{
    if (name == u"clean")
        return PersistentDataMode::clean;
    if (name == u"default")
        return PersistentDataMode::defaultData;
    if (name == u"personal")
        return PersistentDataMode::personal;
    throw ArgumentError(QStringLiteral("persistent data mode"),
                        QStringLiteral("must equal clean, default, or personal"), name.toString());
}

} // namespace kelmora
