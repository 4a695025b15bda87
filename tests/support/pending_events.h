#pragma once

namespace kelmora::test {

// Runs every event that is ready now on this thread -- posted events, queued calls, zero timers,
// deferred deletes -- including those that these events post in turn. Never waits for timers
// that are not due.
void runPendingEvents();

} // namespace kelmora::test
