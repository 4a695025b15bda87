#pragma once

#include <QString>
#include <QtGlobal>

namespace kelmora::platform {

// A failure as an audio or speech engine reports it: the engine's error domain and its code.
struct NativeError {
    QString domain{};
    qint64 code = 0;
};

} // namespace kelmora::platform
