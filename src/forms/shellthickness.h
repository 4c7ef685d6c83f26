#pragma once

#include <cmath>

// The shell thickness a nozzle width moves `shell` to: the nearer whole
// multiple of the width, the upper one on a tie or when the lower is 0, so
// a shell is never thinner than one line. `nozzle` must not be 0.
inline double shellForNozzle(double shell, double nozzle)
{
    const double k = std::trunc(shell / nozzle);
    const double lower = k * nozzle;
    const double upper = (k + 1) * nozzle;
    return (upper - shell) > (shell - lower) && lower != 0 ? lower : upper;
}
