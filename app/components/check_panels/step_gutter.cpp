#include "app/components/check_panels/step_gutter.h"

#include <algorithm>

namespace kelmora {

double onboardingStepGutter(double windowWidth)
{
    return std::clamp(windowWidth * 0.04, 20.0, 56.0);
}

} // namespace kelmora
