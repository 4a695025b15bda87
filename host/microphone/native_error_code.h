#pragma once

#include "host/platform/audio_capture/native_error.h"

#include <QString>

namespace kelmora::host {

// The channel code of an engine failure: prefix + "." + the domain with every character other
// than an ASCII letter, digit, "_" or "-" replaced by "_" + "." + the code in decimal.
QString nativeErrorCode(const QString& prefix, const platform::NativeError& error);

} // namespace kelmora::host
