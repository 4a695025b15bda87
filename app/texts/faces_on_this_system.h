#pragma once

#include <QStringList>

namespace kelmora {

// The families to give Qt for the typography's families: each system face the typography names
// (the other platform's) is replaced by the Debian face that serves it here, the one Qt reached
// by falling back, so that setting a text never asks fontconfig for a face that is not here.
// Other families pass unchanged; repeats after the replacement are dropped.
QStringList facesOnThisSystem(const QStringList& families);

} // namespace kelmora
