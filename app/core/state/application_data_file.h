#pragma once

#include "app/core/state/application_data_codec.h"
#include "app/core/state/application_state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace kelmora {

// The data file of the modes `defaultData` and `clean`: <app support>/Kelmora/application-data.json.
QString applicationDataFilePath();
// The data file of the mode `personal`: <app support>/Kelmora/application-data.personal.json.
QString personalApplicationDataFilePath();

// The state in the file, read and decoded off the UI thread; the empty state when there is no
// file (nothing is created). A damaged file is a FormatError naming the JSON path, a file that
// cannot be read a FileError; the file is never changed.
QCoro::Task<ApplicationState> loadApplicationData(QString path);
// The same in two stages (decodeApplicationDataStaged): this reads all but the held turns, and
// checkHeldTurns, in turn with the file's other work, checks those. A damage either finds is
// the FormatError the whole read gives, so a damage is named the same whenever it is found.
QCoro::Task<StagedApplicationData> readApplicationDataStaged(QString path);
QCoro::Task<void> checkHeldTurns(QString path, std::shared_ptr<const HeldTurnsCheck> heldTurns);

// Replaces the file whole with the state, off the UI thread: encoded, written to "<path>.next",
// flushed to the disk and renamed over the file (the folder is created first). A failure is the
// file system's FileError and leaves the previous file in place and no ".next" behind. Saves and
// loads of one file run one after another, in call order.
QCoro::Task<void> saveApplicationData(QString path, ApplicationState state);
// The same, encoding only the conversations that changed since the last save through `conversations`
// (one per file, kept by its writer).
QCoro::Task<void> saveApplicationData(QString path, ApplicationState state,
                                      std::shared_ptr<EncodedConversations> conversations);

} // namespace kelmora
