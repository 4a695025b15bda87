#pragma once

#include <QString>

namespace kelmora {

// A lost audio permission, as the error journal keeps it.
struct PermissionRecoveryRecord {
    QString category{}; // "microphone" or "speech_recognition"
    QString source{}; // where it was found missing: "startup", "onboarding", "conversation"
    QString stage{}; // the interruption's name
    QString platformStatus{}; // the status the platform reported
};

} // namespace kelmora
