// Special functions, distribution functions and quantiles.
// All routines are plain functions without state; messages go through nlmessage().
#pragma once

// ln Gamma(x) for x > 0 (six-term series, about 1e-10 relative). x <= 0 gives +infinity.
double gammln(double x);
// ln Gamma(x) by a nine-term Lanczos series (g = 7), close to double precision; -1e29 for x <= 0.
double lngamma9(double x);

// Lower regularised incomplete gamma P(a, x) by its series; gln receives ln Gamma(a).
void gser(double &gamser, double &gln, double a, double x);
// Upper regularised incomplete gamma Q(a, x) by its continued fraction; gln receives ln Gamma(a).
void gcf(double &gammcf, double &gln, double a, double x);
// Q(a, x); chi-square upper tail p = gammq(df / 2, chi2 / 2). For x < 0 or a <= 0 it writes
// "pause in GAMMQ - invalid arguments" to standard output and returns the limit of the
// distribution: 1 when x <= 0, else 0 (a <= 0 is the point mass at zero).
double gammq(double a, double x);
// P(a, x), no argument check.
double gammp(double a, double x);

// Continued fraction of the incomplete beta function.
double betacf(double a, double b, double x);
// Regularised incomplete beta I_x(a, b): 0 for x <= 0, 1 for x >= 1.
double betai(double a, double b, double x);

// Complementary error function (Chebyshev fit, fractional error below 1.2e-7).
double erfcc(double x);
// Standard normal distribution function (Abramowitz and Stegun 26.2.17, error below 7.5e-8).
double normcdf(double x);
// Standard normal tail area (AS 66): Phi(x), or 1 - Phi(x) when upper.
double alnorm(double x, bool upper);
// Normal quantile: Abramowitz and Stegun 26.2.23 corrected once by its own error.
double norminv(double p);
// Normal quantile by AS 111; 0 at p <= 0 and p >= 1.
double ppnd(double p);
// Normal quantile by AS 70 into z. p < 0 or p >= 1 leave z unchanged; p = 0 gives -2147483647.
void gauinv(double &z, double p);
// The same as a value: as the procedure inside [0, 1); 2147483647 for p = 1 (mirroring p = 0)
// and NaN for p < 0 or p > 1.
double gauinv(double p);
// Normal quantile by bisection on erfcc. For p outside [0, 1] the iteration limit is reached:
// "Error in GETZ: Iter > ItMax" is shown and the last midpoint is returned.
double getz(double p);
// Chi-square value with upper-tail probability p. When the bisection fails, shows
// "Error in GETCHI2: Iter > ItMax", sets err = 1 and returns the last midpoint.
double getchi2(int &err, double df, double p);
// Student t quantile with P(T <= t) = p (Cornish-Fisher, refined by Newton steps for df 3 to 6).
// p <= 0 or p >= 1 (and df < 1) leave t unchanged.
void tinv(int df, double &t, double p);
// The same as a value; NaN for p <= 0 or p >= 1 or df < 1.
double tinv(int df, double p);

// ln I0(x) and ln I1(x) (Abramowitz and Stegun 9.8.1 to 9.8.4). lnbessi1 gives ln|I1(x)| for
// x < 0 (I1 is odd) and -infinity at x = 0.
double lnbessi0(double x);
double lnbessi1(double x);

// Studentized range distribution P(range of r means with v df <= q) by AS 190.
double prtrng(double q, double v, double r, int &ifault);
// The same distribution by Copenhaver and Holland (1988) for cc means, df degrees of freedom
// and rr ranges.
double ptukey(double q, double rr, double cc, double df);
// Probability integral of the range of cc standard normal samples (rr ranges).
double wprob(double w, double rr, double cc);

// Kolmogorov-Smirnov tail probability Q_KS(lambda); 1 for lambda <= 0.22.
double probks(double alam);

// Fresnel integrals S(x) into s and C(x) into c; unchanged when neither method converges.
void frenel(double &s, double &c, double x);

// Filliben's median position of the i-th of n order statistics.
double filliben(int i, int n);
