#pragma once

#include <QStringView>

namespace kelmora {

// Which application data file the store uses, as the host chooses it at start: `clean` starts from
// the empty state (and saves to the default file), `defaultData` reads and writes the default
// file, `personal` the personal one.
enum class PersistentDataMode { clean, defaultData, personal };

// The mode by its command-line name, "clean", "default" or "personal", matched exactly; anything
// else is an ArgumentError carrying the text.
PersistentDataMode parsePersistentDataMode(QStringView name);

} // namespace kelmora
