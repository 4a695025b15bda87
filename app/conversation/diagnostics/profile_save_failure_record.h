#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace kelmora {

class ProfileExtractionFailureDiagnosticStore;

// Records that a name extracted from `nameInput` could not be saved ("profile_save_failed"), with
// what the store remembers of that extraction's answer. A failure of this write is swallowed:
// the save's own failure is what the caller passes on. The store must outlive the task.
QCoro::Task<void> recordProfileSaveFailure(ProfileExtractionFailureDiagnosticStore& diagnostics, QString nameInput);

} // namespace kelmora
