#pragma once

#include "base/file_error.h"
#include "base/posix_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>

#include <span>

namespace kelmora {

// Replaces the file whole, so that a crash leaves either the old or the new content: creates
// the folder, writes "<path>.next" (a leftover from a crash is overwritten), flushes it to the
// disk, renames it over the file and flushes the folder. On failure the ".next" file is
// removed, the old file is untouched and a FileError is thrown with one of the codes
// "file_folder_create_failed", "file_remove_failed", "file_open_failed", "file_write_failed",
// "file_sync_failed", "file_rename_failed". Owner-only access limits the file and its folder to
// the owner. Blocking: never call it on the UI thread.
void replaceFileAtomically(const QString& path, QByteArrayView bytes);
// The same with the file's bytes given as pieces, written one after another.
void replaceFileAtomically(const QString& path, std::span<const QByteArrayView> pieces);

// replaceFileAtomically on a worker thread; replacements of one file run in call order, each
// caller getting its own result. Call from the UI thread.
QCoro::Task<void> replaceFileInBackground(QString path, QByteArray bytes);

} // namespace kelmora
