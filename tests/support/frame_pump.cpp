/*
 * Alternates pending events with scheduler frames, so two frames run as events, frame, events,
 * frame, events.
 */
#include "tests/support/frame_pump.h"

#include "app/components/foundation/frame_scheduler.h"
#include "tests/support/pending_events.h"

namespace kelmora::test {

void pumpFrames(ui::FrameScheduler& scheduler, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        runPendingEvents();
        scheduler.runFrame();
    }
    // Handles what the last frame posted; with zero frames this is the only work done.
    runPendingEvents();
}

} // namespace kelmora::test
