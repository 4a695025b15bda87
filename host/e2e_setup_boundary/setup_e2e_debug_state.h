#pragma once

#include "base/clock.h"
#include "host/application/command_line.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace kelmora::host {

// The small file "e2e-debug-state.json" (an object of texts) that carries an automated run's
// profile over one permission-recovery relaunch. Every value it writes is stamped with the
// time, and a stamp older than `maximumAge` (or none) makes the pending recovery void, so a
// leftover file never turns an ordinary launch into a scripted run. Blocking file work: call it
// at start-up or through runFileWork.
class SetupE2EDebugState {
public:
    static inline const QString fileName = QStringLiteral("e2e-debug-state.json");
    static inline const QString profileKey = QStringLiteral("audioPermissionRecoveryProfile");
    static inline const QString accessibilityKey = QStringLiteral("audioPermissionRecoveryAccessibilityBridge");
    static inline const QString writtenAtKey = QStringLiteral("audioPermissionRecoveryWrittenAt");
    static constexpr std::chrono::seconds maximumAge{120};

    // The recovery a relaunched instance takes over, when the file held a fresh one.
    struct PendingRecovery {
        QString profile{};
        bool accessibilityMark = false;
    };

    SetupE2EDebugState(QString path, std::shared_ptr<Clock> clock);
    // The file in the application's support folder.
    static SetupE2EDebugState inSupportFolder(std::shared_ptr<Clock> clock);

    const QString& path() const { return path_; }

    // Removes the key and gives its value; none for a missing or undecodable file or key (the
    // file is then left as it is). The file is deleted when no key remains.
    std::optional<QString> take(const QString& key) const;
    // Sets the key, keeping every other key; failures are ignored.
    void set(const QString& key, const QString& value) const;

    // Takes the recovery keys, whatever happens after: none unless a profile with a fresh stamp was there.
    std::optional<PendingRecovery> takePendingRecovery() const;
    // Before a relaunch: stores the profile of "--e2e-setup-boundary=" when it names one, and
    // the accessibility mark when the switch was given.
    void recordPermissionRecoveryRestart(const CommandLine& commandLine) const;
    // After a failed relaunch: the recovery must not outlive this instance.
    void forgetPermissionRecoveryRestart() const;

private:
    QString path_;
    std::shared_ptr<Clock> clock_;
};

} // namespace kelmora::host
