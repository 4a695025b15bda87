#pragma once

#include <QString>

namespace kelmora {

// The folder of all of the application's own files: the generic data location
// ($XDG_DATA_HOME, by default ~/.local/share) plus "/Kelmora". Read afresh on every call.
QString kelmoraSupportDirectory();

} // namespace kelmora
