// Rao's F approximation of Wilks' lambda, shared by MANOVA, the multivariate regressions and the
// canonical analyses.
#pragma once

// The F test of Wilks' lambda for d variables, q hypothesis and nu error degrees of freedom:
// s = sqrt((d²q² - 4)/(d² + q² - 5)) when d² + q² - 5 > 0, otherwise 1; m = nu - (d - q + 1)/2;
// df1 = d·q; df2 = m·s - (d·q - 2)/2; F = (1 - lambda^(1/s))/lambda^(1/s) · df2/df1.
// When F > 0, p receives the upper tail of F with df1 and df2 degrees of freedom (a value above 1
// replaced by 2 minus it) and the result is true; otherwise p is left unchanged and the result
// is false (callers report such an F as a failure). lambda = 0 gives F = +infinity and p = 0.
bool raowilks(double lambda, int d, int q, double nu, double& df1, double& df2, double& F, double& p);
