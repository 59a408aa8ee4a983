// Root of a function by bisection, in the scheme several estimators share: from the end where the
// function is negative, at most 100 halvings, stopping when the step is below xacc or the function
// is exactly 0; 0 when f(x1) and f(x2) do not have opposite signs. For a decreasing function the
// result lies on the upper side of the final bracket.
#pragma once

#include <cmath>

template <typename F> double bisectroot(F f, double x1, double x2, double xacc) {
    const double f2 = f(x2), f1 = f(x1);
    if (!(f1 * f2 < 0))
        return 0;
    double t = f1 < 0 ? x1 : x2, d = f1 < 0 ? x2 - x1 : x1 - x2;
    for (int j = 0; j < 100; ++j) {
        d *= 0.5;
        const double m = t + d, fm = f(m);
        if (fm < 0)
            t = m;
        if (std::fabs(d) < xacc || fm == 0)
            break;
    }
    return t;
}
