#pragma once

namespace kelmora::ui {
class FrameScheduler;
}

namespace kelmora::test {

// Runs the ready events and then `frames` frames of the scheduler, as the event loop would.
void pumpFrames(ui::FrameScheduler& scheduler, int frames = 1);

} // namespace kelmora::test
