#pragma once

class QWidget;

namespace kelmora {

// The side padding of a wizard step's body: 4 % of the window width, 20 to 56.
double onboardingStepGutter(double windowWidth);

// Keeps the left and right margins of `host`'s layout at the step gutter of its window's width:
// at once and again whenever `host` is shown or resized, so a resized window moves the gutter too.
void followOnboardingStepGutter(QWidget* host);

} // namespace kelmora
