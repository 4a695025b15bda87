/*
 * Scales a width by percent, then clamps it; minimum must not exceed maximum.
 */
#include "app/components/work_area/fluid_size.h"

#include <algorithm>

namespace kelmora {

double FluidSize::at(double width) const
{
    return std::clamp(percent * width / 100, minimum, maximum);
}

} // namespace kelmora
