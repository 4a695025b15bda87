#pragma once

namespace kelmora {

// A size that follows a width: percent of it, held between a minimum and a maximum.
struct FluidSize {
    double minimum = 0;
    double percent = 0;
    double maximum = 0;

    double at(double width) const;
};

} // namespace kelmora
