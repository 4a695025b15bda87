/*
 * Encodes the attempts once and starts a separate background replacement for each destination, so
 * both get the same bytes and one failing does not stop the other. The caller does not wait for
 * either.
 */
#include "host/speech_recognition/speech_conflict_recovery_diagnostics.h"

#include "base/app_support_paths.h"
#include "base/atomic_file.h"
#include "base/detached_task.h"
#include "base/errors.h"

namespace kelmora::host {

SpeechConflictRecoveryDiagnostics::SpeechConflictRecoveryDiagnostics(std::optional<QString> observerPath)
    : productionPath_(kelmoraSupportDirectory() + u'/' + fileName)
    , observerPath_(std::move(observerPath))
{
}

void SpeechConflictRecoveryDiagnostics::write(const json::Json& attempts) const
{
    QByteArray bytes;
    try {
        bytes = json::encode(json::Json{{"kind", "speech_conflict_recovery"}, {"attempts", attempts}});
    } catch (const Error&) {
        return; // nothing that cannot be encoded is written
    }
    writeTo(productionPath_, bytes);
    if (observerPath_)
        writeTo(*observerPath_, bytes);
}

void SpeechConflictRecoveryDiagnostics::writeTo(const QString& path, const QByteArray& bytes)
{
    // Path and bytes are captured by value, as the write may outlast this object and the caller's
    // data.
    auto replace = [path, bytes]() -> QCoro::Task<void> {
        try {
            co_await replaceFileInBackground(path, bytes);
        } catch (const Error&) {
            // A diagnostic file never changes an answer; the next entry rewrites it whole.
        }
    };
    // The lambda is handed over uncalled: its coroutine reads the captures from the lambda object,
    // which must live until the write ends.
    runDetached(std::move(replace), QStringLiteral("speech_conflict_recovery_diagnostics.write"));
}

} // namespace kelmora::host
