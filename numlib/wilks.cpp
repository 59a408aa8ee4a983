/*
 * Turns Wilks' lambda into an F value, its degrees of freedom and a tail probability from the
 * incomplete beta function.
 */
#include "numlib/wilks.h"

#include <cmath>

#include "numlib/distributions.h"

bool raowilks(double lambda, int d, int q, double nu, double& df1, double& df2, double& F, double& p) {
    const double dd = d, qq = q;
    const double t = dd * dd + qq * qq - 5;
    // d = q = 2 gives t = 3 and s = sqrt(12 / 3) = 2.
    const double s = t > 0 ? std::sqrt((dd * dd * qq * qq - 4) / t) : 1.0;
    const double m = nu - (dd - qq + 1) / 2;
    df1 = dd * qq;
    df2 = m * s - (dd * qq - 2) / 2;
    const double root = std::pow(lambda, 1 / s);
    F = (1 - root) / root * (df2 / df1);
    // Written as a negation so that NaN fails too.
    if (!(F > 0))
        return false;
    p = betai(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
    if (p > 1)
        p = 2 - p;
    return true;
}
