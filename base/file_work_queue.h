#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace kelmora {

// Blocking file work, run on a worker thread so that the UI thread never waits on the disk.
// Work for one file runs one piece at a time, in call order; work for different files may
// overlap. The work's exception is rethrown to the awaiting caller on the UI thread, and never
// holds up the next piece of work for that file. Call from the UI thread.
QCoro::Task<void> runFileWork(QString path, std::function<void()> work);

// Blocks until the file work already on the worker threads has ended. Only for a program's end,
// after its event loop: a worker still running past `main` would read or write while the
// program's statics are being destroyed.
void finishFileWork();

} // namespace kelmora
