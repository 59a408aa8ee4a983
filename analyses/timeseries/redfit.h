// The REDFIT estimator: the spectrum of an unevenly sampled series by Lomb-Scargle Fourier
// transforms (Scargle's form) of overlapping tapered segments (Welch's overlapped segment
// averaging), the persistence time tau of a first-order autoregressive (AR(1), red-noise) model
// fitted by least squares, AR(1) series simulated on the same times, and the bias correction and
// significance levels that the simulations give.
//
// Arrays are used from index 1. The trigonometric tables of a time grid are computed once (spectr
// with ini set) and reused for every further series on the same grid (ini cleared), which then
// costs sums of products only. Simulated spectra are computed in batches on several threads; each
// series' sums run in the same order as for a single series, so the numbers do not depend on the
// batching or the number of threads.
//
// Random numbers: gasdev draws from the platform generator (platformrandom) through its own cache
// (iset, gset); the series of one batch are drawn one after another, point by point.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numlib/types.h"

// Window numbers: 0 Rectangle, 1 Welch, 2 Hanning, 3 Triangle, 4 Blackman-Harris.
class Tredfit {
public:
    Tredfit();

    // The series: times ascending without ties, values with their mean removed.
    TarrayD t, x;
    int np = 0;
    // Number of segments of the last spectr call.
    int n50 = 0;
    // Taper weights [point][segment] and the Lomb-Scargle phase [frequency][segment].
    TarrayDD ww, wtau;
    // 1 after a failure of Brent's method (or, set by the caller, of the chi-square quantile).
    int ierr = 0;
    // The estimation warnings may still be shown in this computation; showing one clears it.
    bool showerr = false;
    // Cache of gasdev.
    int iset = 0;
    double gset = 0;
    // The warning and error dialogs of the estimation (default: the library's message).
    std::function<void(const std::string&)> warning, error;

    // The WOSA spectrum gxx[1..nfreq] at frq[1..nfreq] (frq[1] = 0); the caller sizes both to
    // nfreq + 1. With ini the tables of this time grid are computed (the earlier ones released);
    // without, the tables of the last call with ini are used (same times, ofac, hifac, n50, iwin).
    void spectr(bool ini, const TarrayD& t, const TarrayD& x, double ofac, double hifac, int n50, int iwin,
                TarrayD& frq, TarrayD& gxx);
    // Spectra of count series on the tables of the last spectr call with ini: series[b][1..np]
    // gives gxxs[b][1..nfreq] (b = 0 .. count-1, gxxs sized by the caller). threads <= 0 chooses
    // the number of threads.
    void spectra(const TarrayDD& series, int count, TarrayDD& gxxs, int threads = 0) const;

    // Taper weights of one segment's times t[1..nn] (nn = t.size() - 1) into column wwcol of ww,
    // scaled to a sum of squares nn.
    static void winwgt(const TarrayD& t, int iwin, int wwcol, TarrayDD& ww);
    // 6-dB bandwidth of the spectral window; 0 for an unknown window.
    static double winbw(int iwin, double df, double ofac);
    // Equivalent degrees of freedom of the WOSA estimate.
    static void getdof(int iwin, int n50, double& dof);

    // tau of the series in t, x (np points, n50 segments). Segments whose estimate tauest refused
    // are left out of the mean rho. Returns false (tau unchanged) when Brent's method failed
    // (ierr 1), when no segment gave an estimate, or when the mean rho is not within (0, 1).
    bool gettau(double& tau);
    // tau and the lag-1 coefficient of one segment t[1..np], x[1..np]; false when the estimate
    // was refused (its warning shown while showerr is set) or Brent's method failed.
    bool tauest(const TarrayD& t, const TarrayD& x, int np, double& tau, double& rhoavg);
    static void rhoest(int n, const TarrayD& x, double& rho);
    // The AR(1) coefficient minimising ls; nmu_ = 1 when ls has more than one minimum.
    void minls(int n, const TarrayD& t, const TarrayD& x, double& amin, int& nmu_);
    static double ls(double a, const TarrayD& t, const TarrayD& x, int n);
    // Brent's minimisation of ls(·, xfunc, yfunc, nfunc) on the bracket (ax, bx, cx); returns the
    // minimum value and its abscissa in xmin. After 100 iterations sets ierr and shows
    // "brent: exceed maximum iterations".
    double brent(double ax, double bx, double cx, double tol, double& xmin, const TarrayD& xfunc, const TarrayD& yfunc,
                 int nfunc);
    static void avevar(const TarrayD& data, double& ave, double& vvar);

    // One AR(1) series red[1..np] (sized by the caller) with persistence tau on the times t.
    void makear1(const TarrayD& t, int np, double tau, TarrayD& red);
    // Standard normal deviate, polar Box-Muller on the platform generator.
    double gasdev();

    // Sizes of a computation: points per segment, frequencies, and the bytes of the tables of a
    // time grid (cos and sin for every point, frequency and segment, and the sums per frequency).
    static int segmentpoints(int np, int n50);
    static int frequencies(const TarrayD& t, int np, double ofac, double hifac, int n50);
    static double tablebytes(int np, int nfreq, int n50);

private:
    void warn(const std::string& text);
    void trig(int iseg, const TarrayD& tsamp, int nn, double wz, int nfreq);
    // Sums of one segment and frequency block for a batch (see spectra).
    void segmentsums(int iseg, const double* xt, const double* sumx, int count, int i0, int i1, TarrayDD& gxxs) const;

    int nseg = 0, nfreq = 0;
    // The times of the tables and the spectrum's scale factor 2/(n50·nseg·df·ofac).
    TarrayD gridtimes;
    double gridscale = 0;
    // Per segment, frequency and point: cos and sin of (omega t - wtau), interleaved.
    std::vector<double> table;
    // Per segment and frequency: sqrt of the sums of cos² and sin², the choice of the imaginary
    // part (0 from the sine sum, 1 from the mean, 2 zero), cos and sin of wtau.
    struct Tfreqsums {
        double rscos2, rssin2, cphase, sphase;
        int imaginary;
    };
    std::vector<Tfreqsums> freqsums;
    size_t at(int iseg, int i) const { return static_cast<size_t>(iseg - 1) * static_cast<size_t>(nfreq + 1) + i; }
};

// The settings of one REDFIT computation.
struct Tredfitsettings {
    double ofac = 2;
    int n50 = 2;
    int iwin = 0;
    bool montecarlo = false;
    double hifac = 1;
};

// Everything a REDFIT computation shows.
struct Tredfitresult {
    int nout = 0;
    TarrayD freq, gxx, gredth, corr, gxxc, ci80, ci90, ci95, ci99; // 1..nout (the ci only with Monte Carlo)
    double tau = 0, dof = 0, fac80 = 0, fac90 = 0, fac95 = 0, fac99 = 0, faccrit = 0;
    double bandwidth = 0, falsealarm = 0;
    bool montecarlo = false;
    // The runs test of the corrected against the theoretical spectrum and its 5% interval; valid
    // only with Rectangle, oversampling 1, one segment and Monte Carlo (runstest).
    bool runstest = false;
    int runs = 0, runslo = 0, runshi = 0;
};

enum class Tredfitstatus {
    ok,
    toofewpoints,  // fewer than 5 points per segment
    toomuchmemory, // more than redfitmemorylimit bytes needed
    outofmemory,   // an allocation failed
    gettaufailed,  // no tau (its messages were shown)
    chi2failed     // a chi-square quantile failed (its message was shown)
};

inline constexpr double redfitmemorylimit = 2e9;

// The bytes a computation needs: the tables, the simulated spectra kept for the Monte Carlo
// levels and the work arrays of a batch of simulations.
double redfitmemory(const Tredfit& est, const Tredfitsettings& s);

// The whole computation on the series in est (t, x, np): the data's spectrum, tau, 1000 AR(1)
// simulations with Monte Carlo (else 1), bias correction, chi-square and Monte Carlo levels and
// the runs test. progress(percent) is called before simulation 1, 101, 201, … On any status but
// ok the result is left as it was.
Tredfitstatus redfitcompute(Tredfit& est, const Tredfitsettings& s, Tredfitresult& result,
                            const std::function<void(int)>& progress = {}, int threads = 0);

// The number of frequencies 0, df, 2 df, ... up to fnyq: trunc(fnyq/df + 1), where a quotient
// within 1e-9 (relative) of a whole number counts as that number (it is one in exact arithmetic
// for the usual settings, and its rounding must not drop the last frequency).
int redfitfrequencycount(double fnyq, double df);

// The 5% acceptance interval of the number of runs over nout frequencies.
void redfitrunsinterval(int nout, int& lo, int& hi);
