#include "analyses/univariate/normality.h"

#include "numlib/normality.h"
#include "numlib/random.h"
#include "numlib/records.h"
#include "numlib/stats.h"

Tnormalityresult normalitytests(const TarrayD& vec, int nsim) {
    Tnormalityresult r;
    TarrayD x(1, 0.0);
    for (size_t i = 1; i < vec.size(); ++i)
        if (vec[i] != MISSING)
            x.push_back(vec[i]);
    const int n = static_cast<int>(x.size()) - 1;
    r.n = n;
    // A sample without values has nothing to test (and draws nothing).
    if (n == 0)
        return r;
    heapsort(n, x);

    // W is computed from the data: a non-negative w on entry.
    bool init = false;
    TarrayD a(static_cast<size_t>(n) + 1, 0.0);
    r.w = 0.0;
    swilk(init, x, n, n, n / 2, a, r.w, r.pw, 0);

    resetgasdev(0);
    jarquebera(x, n, nsim, r.jb, r.pjb, r.pjbmc);
    andersondarling(x, n, nsim, r.a2, r.pa2, r.pa2mc);
    lilliefors(x, n, nsim, r.l, r.pl, r.plmc);
    r.tested = r.jb != MISSING && r.a2 != MISSING;
    return r;
}
