#pragma once

#include <QStringList>

namespace kelmora {

class ApplicationState;

// The tutors whose main conversation holds a turn, most recent first (the reverse of the stored
// conversations' order). Only catalogue ids leave the state this way: a key of the data file
// that names no catalogue tutor, such as a hand-edited "../x", never reaches a screen, an asset
// path or a lookup.
QStringList recentTutorIds(const ApplicationState& state);

} // namespace kelmora
