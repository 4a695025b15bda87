#pragma once

#include <QString>

namespace kelmora::host {

// Without a sound server, Qt Multimedia warns "PulseAudioService: pa_context_connect() failed",
// which reads like a fault. Installed once before the application starts, this message handler
// says instead, once, what it means for the learner; every other message goes on to the handler
// that was installed before.
void installMissingSoundServerNotice();

// What is said in place of Qt's warning.
inline const QString missingSoundServerNotice
    = QStringLiteral("No sound server is running: speech plays silently, at its real pace.");

} // namespace kelmora::host
