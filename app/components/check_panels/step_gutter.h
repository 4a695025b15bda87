#pragma once

namespace kelmora {

// The side padding of a wizard step's body: 4 % of the window width, 20 to 56.
double onboardingStepGutter(double windowWidth);

} // namespace kelmora
