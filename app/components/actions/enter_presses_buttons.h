#pragma once

namespace kelmora {

// Enter and Return press the focused button, as Space does (Qt's buttons take Space only).
// Installed once per process (start-up and the test main).
void installEnterPressesButtons();

} // namespace kelmora
