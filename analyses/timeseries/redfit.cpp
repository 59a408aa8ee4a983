/*
 * Estimates the spectrum of an unevenly sampled series by averaging Lomb-Scargle periodograms over
 * half-overlapping segments, and sets it against a first-order autoregressive process fitted to
 * the same data. spectr builds the frequency grid, windows and trigonometric tables, which spectra
 * reuses for batches of series on the same times. redfitcompute drives the work: the spectrum of
 * the data, then gettau, then simulated series whose mean spectrum gives the bias correction.
 * Series and spectra count from 1, with element 0 unused. The estimator object carries the tables,
 * the error flag and a spare random number from step to step.
 */
#include "analyses/timeseries/redfit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "numlib/minimize.h"
#include "numlib/distributions.h"
#include "numlib/fft.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

constexpr double redfitpi = 3.14159265358979323846;

// Below this many inner steps a loop stays on the caller's thread.
constexpr double redfitthreadedwork = 2e6;

// Runs body(begin, end) over [first, last) split into up to threads blocks, one per thread; work
// is the number of inner steps of the whole loop.
template <typename F> void redfitparallel(int threads, int first, int last, double work, const F& body) {
    const int count = last - first;
    // A count of 0 or less leaves the choice to this function. hardware_concurrency may return 0
    // when the number is unknown, which the clamp turns into 1.
    if (threads <= 0)
        threads =
            work < redfitthreadedwork ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    // A block has at least 16 steps, so a loop of fewer than 32 stays on the caller's thread even
    // when more threads were requested.
    threads = std::clamp(threads, 1, std::max(1, count / 16));
    if (threads == 1) {
        body(first, last);
        return;
    }
    std::vector<std::thread> workers;
    // Neighbouring blocks share the boundary count * k / threads, so they meet without gap or
    // overlap: 100 steps from 1 on 3 threads give 1..33, 34..66 and 67..100. The caller runs block
    // 0 and must join the rest before returning, because the workers hold body by reference.
    for (int k = 1; k < threads; ++k)
        workers.emplace_back([&body, first, count, threads, k] {
            body(first + count * k / threads, first + count * (k + 1) / threads);
        });
    body(first, first + count / threads);
    for (std::thread& w : workers)
        w.join();
}

// Sums over the points k0 .. k1-1 of one segment for nf consecutive frequencies at once and a
// batch of series, continuing the partial sums in cosine[f][b] (+= x[k][b]·cos) and sine[f][b]
// (+= x[k][b]·sin) in the order of k, so that summing a segment in pieces gives the same numbers.
// One series at a time, or four in one vector (element-wise products and sums).
template <int nf>
[[gnu::always_inline]] inline void redfitblock1(const double* tab, size_t rowstride, const double* xt, int k0, int k1,
                                                int count, int b, double* cosine, double* sine) {
    // The sums stay in locals during the loop over the points and are written back once. Row f of
    // tab starts f * rowstride doubles after the first row and holds the cosine and sine of point
    // k at 2k and 2k + 1.
    double cs[nf], sn[nf];
    for (int f = 0; f < nf; ++f) {
        cs[f] = cosine[f * count + b];
        sn[f] = sine[f * count + b];
    }
    for (int k = k0; k < k1; ++k) {
        const double x = xt[static_cast<size_t>(k) * count + b];
        for (int f = 0; f < nf; ++f) {
            cs[f] += x * tab[f * rowstride + 2 * static_cast<size_t>(k)];
            sn[f] += x * tab[f * rowstride + 2 * static_cast<size_t>(k) + 1];
        }
    }
    for (int f = 0; f < nf; ++f) {
        cosine[f * count + b] = cs[f];
        sine[f * count + b] = sn[f];
    }
}

using Tredfitv4 = double __attribute__((vector_size(32)));

// The same sums for the series b0 .. b0+3, which lie side by side in xt and in the sum arrays. The
// caller must ensure b0 + 4 <= count.
template <int nf>
[[gnu::always_inline]] inline void redfitblock4(const double* tab, size_t rowstride, const double* xt, int k0, int k1,
                                                int count, int b0, double* cosine, double* sine) {
    Tredfitv4 cs[nf], sn[nf];
    for (int f = 0; f < nf; ++f) {
        // Copied with memcpy because arrays of double carry no guarantee of the 32-byte alignment
        // that a direct vector access would assume.
        std::memcpy(&cs[f], cosine + f * count + b0, sizeof cs[f]);
        std::memcpy(&sn[f], sine + f * count + b0, sizeof sn[f]);
    }
    for (int k = k0; k < k1; ++k) {
        Tredfitv4 x;
        std::memcpy(&x, xt + static_cast<size_t>(k) * count + b0, sizeof x);
        for (int f = 0; f < nf; ++f) {
            cs[f] += x * tab[f * rowstride + 2 * static_cast<size_t>(k)];
            sn[f] += x * tab[f * rowstride + 2 * static_cast<size_t>(k) + 1];
        }
    }
    for (int f = 0; f < nf; ++f) {
        std::memcpy(cosine + f * count + b0, &cs[f], sizeof cs[f]);
        std::memcpy(sine + f * count + b0, &sn[f], sizeof sn[f]);
    }
}

// Splits the batch into groups of four and a remainder: 10 series take two vector passes and two
// single ones. The forced inlining puts the blocks inside the two-target functions below, so that
// the AVX2 variant compiles them for AVX2 as well.
template <int nf>
[[gnu::always_inline]] inline void redfitkernel(const double* tab, size_t rowstride, const double* xt, int k0, int k1,
                                                int count, double* cosine, double* sine) {
    int b0 = 0;
    for (; b0 + 4 <= count; b0 += 4)
        redfitblock4<nf>(tab, rowstride, xt, k0, k1, count, b0, cosine, sine);
    for (; b0 < count; ++b0)
        redfitblock1<nf>(tab, rowstride, xt, k0, k1, count, b0, cosine, sine);
}

// The kernel for four frequencies and for one, compiled also for AVX2 and chosen when the processor
// has it: the same operations in the same order (no fused multiply-add), so the same numbers.
__attribute__((target_clones("avx2", "default"))) void redfitkernel4(const double* tab, size_t rowstride,
                                                                     const double* xt, int k0, int k1, int count,
                                                                     double* cosine, double* sine) {
    redfitkernel<4>(tab, rowstride, xt, k0, k1, count, cosine, sine);
}
__attribute__((target_clones("avx2", "default"))) void redfitkernel1(const double* tab, size_t rowstride,
                                                                     const double* xt, int k0, int k1, int count,
                                                                     double* cosine, double* sine) {
    redfitkernel<1>(tab, rowstride, xt, k0, k1, count, cosine, sine);
}

} // namespace

// The added 1 stands for the zero frequency: a quotient of 50 gives 51 grid points, from 0 to 50
// df.
int redfitfrequencycount(double fnyq, double df) { return static_cast<int>(std::trunc(wholequotient(fnyq, df) + 1)); }

Tredfit::Tredfit() {
    warning = [](const std::string& text) { nlmessage(text); };
    error = [](const std::string& text) { nlmessage(text); };
}

// Half-overlapping segments together span (n50 + 1) / 2 segment lengths. For 100 points and 3
// segments this gives 50 points each, starting after 0, 25 and 50 points; the truncation can leave
// a few final points unused.
int Tredfit::segmentpoints(int np, int n50) { return static_cast<int>(std::trunc(2.0 * np / (n50 + 1))); }

// Repeats the grid arithmetic of spectr so that the memory estimate knows the number of
// frequencies before the tables exist. The two must stay in step. Needs np of at least 2.
int Tredfit::frequencies(const TarrayD& t, int np, double ofac, double hifac, int n50) {
    const double dt = (t[static_cast<size_t>(np)] - t[1]) / (np - 1);
    const double df = 1.0 / (ofac * segmentpoints(np, n50) * dt);
    const double fnyq = hifac / (2.0 * dt);
    return redfitfrequencycount(fnyq, df);
}

// Calculated in double, because segments times frequencies times points can exceed the range of
// int. The first term covers table and freqsums, the second wtau.
double Tredfit::tablebytes(int np, int nfreq, int n50) {
    const double nseg = segmentpoints(np, n50), nf = nfreq + 1.0;
    return n50 * nf * (2.0 * nseg * sizeof(double) + sizeof(Tfreqsums)) + nf * (n50 + 1.0) * sizeof(double);
}

// The first warning clears the flag, so a run over many segments does not show a message for each
// of them.
void Tredfit::warn(const std::string& text) {
    if (!showerr)
        return;
    showerr = false;
    warning(text);
}

// With ini set the grid, windows and tables are rebuilt; without it they must stem from an earlier
// call with the same times and settings. frq and gxx are filled by index, so they need nfreq + 1
// elements beforehand.
void Tredfit::spectr(bool ini, const TarrayD& tt, const TarrayD& xx, double ofac, double hifac, int nseg50, int iwin,
                     TarrayD& frq, TarrayD& gxx) {
    const int npts = static_cast<int>(tt.size()) - 1;
    const double dt = (tt[static_cast<size_t>(npts)] - tt[1]) / (npts - 1);
    const int ns = segmentpoints(npts, nseg50);
    const double df = 1.0 / (ofac * ns * dt);
    const double wz = 2.0 * redfitpi * df;
    const double fnyq = hifac / (2.0 * dt);
    const int nf = redfitfrequencycount(fnyq, df);
    if (ini) {
        n50 = nseg50;
        nseg = ns;
        nfreq = nf;
        gridtimes = tt;
        // Since df * ofac is 1 / (nseg * dt), this equals 2 * dt / n50: it turns squared sums into
        // a density and averages over the segments.
        gridscale = 2.0 / (n50 * nseg * df * ofac);
        // The old table is given up before the new one is allocated, so that the two need not fit
        // in memory together.
        table.clear();
        table.shrink_to_fit();
        freqsums.clear();
        table.resize(static_cast<size_t>(n50) * (nfreq + 1) * nseg * 2);
        freqsums.resize(static_cast<size_t>(n50) * (nfreq + 1));
        wtau = makematrix(nfreq, n50);
        ww = makematrix(nseg, n50);
        TarrayD twk(static_cast<size_t>(nseg) + 1);
        for (int iseg = 1; iseg <= n50; ++iseg) {
            // Segments start half a length apart, rounded down: 5 points give the offsets 0, 2, 5
            // and 7. spectra must cut the series at the same offsets, or windows and tables would
            // belong to other points.
            const int istart = static_cast<int>(std::trunc((iseg - 1) * static_cast<double>(nseg) / 2));
            for (int j = 1; j <= nseg; ++j)
                twk[static_cast<size_t>(j)] = tt[static_cast<size_t>(istart + j)];
            winwgt(twk, iwin, iseg, ww);
            trig(iseg, twk, nseg, wz, nfreq);
        }
    }
    TarrayDD one{xx}, out(1, TarrayD(static_cast<size_t>(nfreq) + 1));
    spectra(one, 1, out);
    for (int i = 1; i <= nfreq; ++i) {
        gxx[static_cast<size_t>(i)] = out[0][static_cast<size_t>(i)];
        frq[static_cast<size_t>(i)] = (i - 1) * df;
    }
}

// Every series of the batch must be sampled at gridtimes, and each entry of gxxs needs at least
// nfreq + 1 elements. The object is only read, so the tables serve batch after batch.
void Tredfit::spectra(const TarrayDD& series, int count, TarrayDD& gxxs, int threads) const {
    const size_t un = static_cast<size_t>(nseg), uc = static_cast<size_t>(count);
    // The detrended, weighted segments, transposed: xt[seg][point][series].
    std::vector<double> xt(static_cast<size_t>(n50) * un * uc);
    std::vector<double> sumx(static_cast<size_t>(n50) * uc);
    TarrayD twk(un + 1), xwk(un + 1);
    for (int b = 0; b < count; ++b) {
        TarrayD& g = gxxs[static_cast<size_t>(b)];
        // segmentsums adds to these values, so they have to start at zero.
        std::fill(g.begin() + 1, g.begin() + nfreq + 1, 0.0);
        for (int iseg = 1; iseg <= n50; ++iseg) {
            const int istart = static_cast<int>(std::trunc((iseg - 1) * static_cast<double>(nseg) / 2));
            for (int j = 1; j <= nseg; ++j) {
                twk[static_cast<size_t>(j)] = gridtimes[static_cast<size_t>(istart + j)];
                xwk[static_cast<size_t>(j)] = series[static_cast<size_t>(b)][static_cast<size_t>(istart + j)];
            }
            detrend(twk, xwk, nseg);
            double s = 0.0;
            double* dst = xt.data() + static_cast<size_t>(iseg - 1) * un * uc;
            for (int j = 1; j <= nseg; ++j) {
                const double v = xwk[static_cast<size_t>(j)] * ww[static_cast<size_t>(j)][static_cast<size_t>(iseg)];
                // The sum of the weighted segment is kept for segmentsums, which needs it at the
                // zero frequency and where the sine terms vanish.
                s += v;
                dst[static_cast<size_t>(j - 1) * uc + static_cast<size_t>(b)] = v;
            }
            sumx[static_cast<size_t>(iseg - 1) * uc + static_cast<size_t>(b)] = s;
        }
    }
    // Each thread takes a block of frequencies through all segments in order, so every spectrum
    // value sums its segments in the order of a single series.
    const double work = static_cast<double>(nfreq) * nseg * n50 * count;
    redfitparallel(threads, 1, nfreq + 1, work, [&](int i0, int i1) {
        for (int iseg = 1; iseg <= n50; ++iseg)
            segmentsums(iseg, xt.data() + static_cast<size_t>(iseg - 1) * un * uc,
                        sumx.data() + static_cast<size_t>(iseg - 1) * uc, count, i0, i1, gxxs);
    });
    for (int b = 0; b < count; ++b)
        for (int i = 1; i <= nfreq; ++i)
            gxxs[static_cast<size_t>(b)][static_cast<size_t>(i)] *= gridscale;
}

// Adds the periodogram of segment iseg at the frequencies i0 .. i1-1 to the spectra of the batch.
// Threads call it with disjoint frequency ranges, so no two of them write the same element.
void Tredfit::segmentsums(int iseg, const double* xt, const double* sumx, int count, int i0, int i1,
                          TarrayDD& gxxs) const {
    const double const1 = 1.0 / std::sqrt(2.0), const2 = 1.0 * const1;
    const double rootnn = std::sqrt(static_cast<double>(nseg));
    if (i0 == 1) { // the zero frequency: the mean of the segment
        for (int b = 0; b < count; ++b) {
            const double ftrx = sumx[b] / rootnn, ftix = 0.0;
            gxxs[static_cast<size_t>(b)][1] += ftrx * ftrx + ftix * ftix;
        }
        i0 = 2;
    }
    // Tiles of frequencies and points keep the sums of a tile and the points of all series in
    // the caches while the tables stream through once.
    constexpr int block = 4, tilefreq = 64, tilepoints = 128;
    std::vector<double> cosine(static_cast<size_t>(tilefreq * count)), sine(static_cast<size_t>(tilefreq * count));
    const size_t rowstride = 2 * static_cast<size_t>(nseg);
    for (int t0 = i0; t0 < i1; t0 += tilefreq) {
        const int t1 = std::min(i1, t0 + tilefreq);
        // Cleared once per frequency tile and not per point tile, because the kernels continue the
        // partial sums from one point tile to the next.
        std::fill(cosine.begin(), cosine.end(), 0.0);
        std::fill(sine.begin(), sine.end(), 0.0);
        for (int k0 = 0; k0 < nseg; k0 += tilepoints) {
            const int k1 = std::min(nseg, k0 + tilepoints);
            for (int i = t0; i < t1;) {
                // A tile of 6 frequencies takes one call for four and two for one. The kernel
                // steps from row to row by rowstride, so at() has to number neighbouring
                // frequencies of a segment consecutively.
                const int nf = i + block <= t1 ? block : 1;
                const double* tab = table.data() + at(iseg, i) * rowstride;
                double* c = cosine.data() + static_cast<size_t>((i - t0) * count);
                double* sn = sine.data() + static_cast<size_t>((i - t0) * count);
                if (nf == block)
                    redfitkernel4(tab, rowstride, xt, k0, k1, count, c, sn);
                else
                    redfitkernel1(tab, rowstride, xt, k0, k1, count, c, sn);
                i += nf;
            }
        }
        for (int i = t0; i < t1; ++i) {
            const int f = i - t0;
            const Tfreqsums& fs = freqsums[at(iseg, i)];
            for (int b = 0; b < count; ++b) {
                // Dividing by the root of the summed squares normalises the cosine terms, whose
                // sum of squares on uneven times differs from one frequency to the next.
                const double ftrd = const1 * cosine[static_cast<size_t>(f * count + b)] / fs.rscos2;
                double ftid = 0.0;
                // State 0 is the regular case. In states 1 and 2 the sines are practically zero
                // and rssin2 cannot serve as a divisor: state 1 takes the segment sum instead,
                // state 2 leaves the part at 0.
                if (fs.imaginary == 0)
                    ftid = const2 * sine[static_cast<size_t>(f * count + b)] / fs.rssin2;
                else if (fs.imaginary == 1)
                    ftid = const2 * sumx[b] / rootnn;
                // A rotation by the phase. It leaves ftrd² + ftid² unchanged apart from rounding,
                // so the power does not depend on it.
                const double ftrx = ftrd * fs.cphase - ftid * fs.sphase;
                const double ftix = ftrd * fs.sphase + ftid * fs.cphase;
                gxxs[static_cast<size_t>(b)][static_cast<size_t>(i)] += ftrx * ftrx + ftix * ftix;
            }
        }
    }
}

// Fills column wwcol of w with the window for one segment, evaluated at the actual times, so that
// unevenly spaced points get the weight of their position in time and not of their index.
void Tredfit::winwgt(const TarrayD& tt, int iwin, int wwcol, TarrayDD& w) {
    const int nn = static_cast<int>(tt.size()) - 1;
    const double tlen = tt[static_cast<size_t>(nn)] - tt[1];
    const double fnn = nn;
    double sumw2 = 0.0;
    for (int i = 1; i <= nn; ++i) {
        // Position in time on the scale of the index: 0 at the first point and nn at the last.
        const double jeff = fnn * (tt[static_cast<size_t>(i)] - tt[1]) / tlen;
        const double u = (jeff - (fnn / 2 - 0.5)) / (fnn / 2 + 0.5);
        const double c = 2.0 * redfitpi / (nn - 1);
        double weight = 1.0;
        switch (iwin) {
        case 1:
            weight = 1.0 - u * u;
            break;
        case 2:
            weight = 0.5 * (1.0 - std::cos(2.0 * redfitpi * jeff / (nn - 1)));
            break;
        case 3:
            weight = 1.0 - std::abs(u);
            break;
        case 4:
            weight = 0.4243801 - 0.4973406 * std::cos(c * jeff) + 0.0782793 * std::cos(2.0 * c * jeff);
            break;
        // Other values, 0 among them, keep the weight 1, a rectangular window.
        default:
            break;
        }
        w[static_cast<size_t>(i)][static_cast<size_t>(wwcol)] = weight;
        sumw2 += weight * weight;
    }
    // Brings the sum of the squared weights to nn, so that the windows differ in shape but not in
    // the power they pass on average.
    const double scal = std::sqrt(fnn / sumw2);
    for (int i = 1; i <= nn; ++i)
        w[static_cast<size_t>(i)][static_cast<size_t>(wwcol)] *= scal;
}

// Tabulates, for one segment, the phase-shifted cosines and sines and the sums derived from them.
// The loop starts at frequency 2, because segmentsums treats the zero frequency without the table.
void Tredfit::trig(int iseg, const TarrayD& tsamp, int nn, double wz, int nf) {
    // The angular frequencies, accumulated by addition.
    TarrayD omega(static_cast<size_t>(nf) + 1, 0.0);
    double w = wz;
    for (int i = 2; i <= nf; ++i) {
        omega[static_cast<size_t>(i)] = w;
        w += wz;
    }
    const size_t rowstride = 2 * static_cast<size_t>(nn);
    // The factor 20 accounts for the costly trigonometric calls: the loop is split from 2e6 / 20 =
    // 100000 pairs of frequency and point. Each frequency writes its own rows, so the threads need
    // no lock.
    redfitparallel(0, 2, nf + 1, 20.0 * nf * nn, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            const double om = omega[static_cast<size_t>(i)];
            double csum = 0.0, ssum = 0.0, tcsum = 0.0, tssum = 0.0;
            for (int k = 1; k <= nn; ++k) {
                const double tk = tsamp[static_cast<size_t>(k)];
                const double arg = 2.0 * om * tk;
                const double c = std::cos(arg), s = std::sin(arg);
                csum += c;
                ssum += s;
                tcsum += tk * c;
                tssum += tk * s;
            }
            // Half of this angle is the shift that makes the cosines and sines of the segment
            // orthogonal. When both sums nearly vanish their ratio is mostly rounding error, so
            // the direction is taken from the time-weighted sums instead.
            const double angle =
                std::abs(ssum) > 1e-4 || std::abs(csum) > 1e-4 ? std::atan2(ssum, csum) : std::atan2(-tcsum, tssum);
            const double wt = 0.5 * angle;
            wtau[static_cast<size_t>(i)][static_cast<size_t>(iseg)] = wt;
            double* row = table.data() + at(iseg, i) * rowstride;
            double cross = 0.0, scos2 = 0.0, ssin2 = 0.0;
            for (int k = 1; k <= nn; ++k) {
                const double tk = tsamp[static_cast<size_t>(k)];
                const double arg = om * tk - wt;
                const double c = std::cos(arg), s = std::sin(arg);
                row[2 * static_cast<size_t>(k - 1)] = c;
                row[2 * static_cast<size_t>(k - 1) + 1] = s;
                cross += tk * c * s;
                scos2 += c * c;
                ssin2 += s * s;
            }
            Tfreqsums& fs = freqsums[at(iseg, i)];
            fs.rscos2 = std::sqrt(scos2);
            fs.rssin2 = std::sqrt(ssin2);
            // Chosen once here for segmentsums: 0 when the sines carry weight, otherwise 1 or 2
            // depending on whether the time-weighted cross sum vanishes as well.
            fs.imaginary = ssin2 <= 1e-4 ? (std::abs(cross) > 1e-8 ? 2 : 1) : 0;
            // The phase wtau - omega·tzero with tzero = 0.
            fs.cphase = std::cos(wt);
            fs.sphase = std::sin(wt);
        }
    });
}

// Multiplying by ofac cancels the oversampling: a grid four times finer has a quarter of the
// spacing but the same bandwidth. A window number outside 0..4 gives 0.
double Tredfit::winbw(int iwin, double df, double ofac) {
    static const double bw[5] = {1.21, 1.59, 2.00, 1.78, 2.26};
    if (iwin < 0 || iwin > 4)
        return 0.0;
    return df * ofac * bw[iwin];
}

// Overlapping segments are correlated, so they count for less than 2 degrees of freedom each.
// Window 0 with 3 segments has c2 = 0.5 and dof = 6 / (1 + 0.5 - 0.1667) = 4.5; a single segment
// gives 2 for every window.
void Tredfit::getdof(int iwin, int nseg50, double& dof) {
    static const double c50s[5] = {0.500, 0.344, 0.167, 0.250, 0.096};
    const double c50 = c50s[std::clamp(iwin, 0, 4)];
    const double c2 = 2.0 * c50 * c50;
    dof = 2.0 * nseg50 / (1.0 + c2 - c2 / nseg50);
}

// Averages the autocorrelation over the segments and converts the mean to a time constant. It
// reads the member n50, which spectr sets when called with ini, so that call has to come first.
bool Tredfit::gettau(double& tau) {
    const int ns = segmentpoints(np, n50);
    double rhosum = 0.0;
    int estimates = 0;
    TarrayD twk(static_cast<size_t>(ns) + 1), xwk(static_cast<size_t>(ns) + 1);
    for (int iseg = 1; iseg <= n50; ++iseg) {
        const int istart = ((iseg - 1) * ns) / 2;
        for (int j = 1; j <= ns; ++j) {
            twk[static_cast<size_t>(j)] = t[static_cast<size_t>(istart + j)];
            xwk[static_cast<size_t>(j)] = x[static_cast<size_t>(istart + j)];
        }
        detrend(twk, xwk, ns);
        double segtau = 0.0, rho = 0.0;
        const bool estimated = tauest(twk, xwk, ns, segtau, rho);
        // A failed minimisation ends the estimate, whereas a segment that merely yields no usable
        // value is skipped and left out of the mean.
        if (ierr == 1)
            return false;
        if (!estimated)
            continue;
        // Corrects the downward bias of rho in short segments: 50 points and rho = 0.8 give (49 *
        // 0.8 + 1) / 46 = 0.874. The divisor requires at least 5 points, which redfitcompute
        // checks beforehand.
        rhosum += ((ns - 1) * rho + 1) / (ns - 4);
        ++estimates;
    }
    if (estimates == 0)
        return false;
    const double rho = rhosum / estimates;
    // The logarithm below needs a value strictly between 0 and 1. Written as a negation, the test
    // also rejects NaN.
    if (!(rho > 0.0 && rho < 1.0))
        return false;
    const double avgdt = (t[static_cast<size_t>(np)] - t[1]) / (np - 1);
    tau = -avgdt / std::log(rho);
    return true;
}

// Fits the autocorrelation of one detrended segment by least squares. It returns false when no
// usable minimum is found, with ierr set to 1 only if the minimiser itself failed.
bool Tredfit::tauest(const TarrayD& tt, const TarrayD& xx, int npts, double& tau, double& rhoavg) {
    const size_t un = static_cast<size_t>(npts);
    TarrayD tscal(un + 1), xscal(un + 1);
    for (size_t i = 1; i <= un; ++i) {
        // Reversing the order and negating the times together turn the series round while the
        // times stay ascending, so the steps that ls uses as exponents remain positive.
        tscal[i] = -tt[un - i + 1];
        xscal[i] = xx[un - i + 1];
    }
    double ave = 0.0, var = 0.0;
    avevar(xscal, ave, var);
    const double sd = std::sqrt(var);
    for (size_t i = 1; i <= un; ++i)
        xscal[i] /= sd;
    const double dt = (tscal[un] - tscal[1]) / (npts - 1);
    double rho = 0.0;
    rhoest(npts, xscal, rho);
    // Values outside the range are replaced by a start value near the edge they crossed, so that
    // the logarithm for the time scale exists.
    if (rho <= 0.0) {
        rho = 0.05;
        warn("Warning: rho estimation: < 0");
    } else if (rho > 1.0) {
        rho = 0.95;
        warn("Warning: rho estimation: > 1");
    }
    // Scales time so that a mean step has the length -ln(rho). A coefficient of 1/e raised to that
    // step gives rho again, so the minimum is expected near 1/e however the series is sampled.
    const double scalt = -std::log(rho) / dt;
    for (size_t i = 1; i <= un; ++i)
        tscal[i] *= scalt;
    double amin = 0.0;
    int nmu = 0;
    minls(npts, tscal, xscal, amin, nmu);
    if (ierr == 1) {
        // Sent directly and not through warn, so it appears even after an earlier warning has
        // cleared showerr.
        warning("Error in MNILS");
        return false;
    }
    if (nmu == 1) {
        warn("Estimation problem: LS function has > 1 minima");
        return false;
    }
    if (amin <= 0.0) {
        warn("Estimation problem: a_min =< 0");
        return false;
    }
    if (amin >= 1.0) {
        warn("Estimation problem: a_min >= 1");
        return false;
    }
    // Undoes the scaling of time. With amin = 1/e the logarithm is -1 and tau becomes 1 / scalt,
    // the value that belongs to the initial rho.
    tau = -1.0 / (scalt * std::log(amin));
    rhoavg = std::exp(-dt / tau);
    return true;
}

// Lag-one autocorrelation that takes the points as evenly spaced. The first value is missing from
// the denominator, so the result can exceed 1: the values 2 and 1 give 2 / 1 = 2. tauest handles
// that case.
void Tredfit::rhoest(int n, const TarrayD& xx, double& rho) {
    double sum1 = 0.0, sum2 = 0.0;
    for (int i = 2; i <= n; ++i) {
        sum1 += xx[static_cast<size_t>(i)] * xx[static_cast<size_t>(i - 1)];
        sum2 += xx[static_cast<size_t>(i)] * xx[static_cast<size_t>(i)];
    }
    rho = sum1 / sum2;
}

// Searches for the minimum of ls three times: over -2..2, above a_ar1 and below it. The partial
// searches reveal whether the full one could have settled in one of several minima. On an error
// amin stays unset, so ierr must be examined first.
void Tredfit::minls(int n, const TarrayD& tt, const TarrayD& xx, double& amin, int& nmu_) {
    constexpr double a_ar1 = 0.367879441, tol = 3e-8, dist = 1e-6;
    nmu_ = 0;
    double aminA = 0.0, aminB = 0.0, aminC = 0.0;
    const double fA = brent(-2.0, a_ar1, 2.0, tol, aminA, tt, xx, n);
    const double fB = brent(a_ar1, 0.5 * (a_ar1 + 1.0), 2.0, tol, aminB, tt, xx, n);
    const double fC = brent(-2.0, 0.5 * (a_ar1 - 1.0), a_ar1, tol, aminC, tt, xx, n);
    if (ierr == 1) {
        error("Error in MINLS (call to brent)");
        return;
    }
    // A partial search counts as a second minimum only if it ended away from both the full result
    // and the common boundary a_ar1; a function that merely falls towards the other side drives
    // the search to that boundary.
    if ((std::abs(aminB - aminA) > dist && std::abs(aminB - a_ar1) > dist) ||
        (std::abs(aminC - aminA) > dist && std::abs(aminC - a_ar1) > dist))
        nmu_ = 1;
    const double fmin = fA <= fB && fA <= fC ? fA : (fB <= fC ? fB : fC);
    if (fB == fmin)
        amin = aminB;
    else if (fC == fmin)
        amin = aminC;
    else
        amin = aminA;
}

// Sum of squared errors when each value is predicted from the one before it with the coefficient a
// raised to the time step. Fewer than two points give 0.
double Tredfit::ls(double a, const TarrayD& tt, const TarrayD& xx, int n) {
    if (n < 2)
        return 0.0;
    // The sign is split off because pow of a negative base with a fractional exponent is NaN.
    const double sgn = a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
    const double absa = std::abs(a);
    double sum = 0.0;
    for (int i = 2; i <= n; ++i) {
        const double d = tt[static_cast<size_t>(i)] - tt[static_cast<size_t>(i - 1)];
        const double r = xx[static_cast<size_t>(i)] - xx[static_cast<size_t>(i - 1)] * sgn * std::pow(absa, d);
        sum += r * r;
    }
    return sum;
}

double Tredfit::brent(double ax, double bx, double cx, double tol, double& xmin, const TarrayD& xfunc,
                      const TarrayD& yfunc, int nfunc) {
    bool converged = true;
    // The leading colons are needed: inside the class the plain name would find this member and
    // not the library function.
    const double fmin =
        ::brent([&](double a) { return ls(a, xfunc, yfunc, nfunc); }, ax, bx, cx, tol, 1e-18, xmin, converged);
    if (!converged) {
        // The flag stays set through later successful searches, which lets minls test it once
        // after its three calls.
        ierr = 1;
        error("brent: exceed maximum iterations");
    }
    return fmin;
}

// Sample variance with divisor n - 1, so it needs two points. The term ep * ep / n would be zero
// in exact arithmetic and removes the rounding error of the mean.
void Tredfit::avevar(const TarrayD& data, double& ave, double& vvar) {
    const int n = static_cast<int>(data.size()) - 1;
    double s = 0.0;
    for (int j = 1; j <= n; ++j)
        s += data[static_cast<size_t>(j)];
    ave = s / n;
    double ep = 0.0, var = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double d = data[static_cast<size_t>(j)] - ave;
        ep += d;
        var += d * d;
    }
    vvar = (var - ep * ep / n) / (n - 1);
}

// Draws a series with time constant tau on arbitrary ascending times. It starts with a standard
// normal value, so the variance is 1 from the first point and no run-in is needed.
void Tredfit::makear1(const TarrayD& tt, int npts, double tau, TarrayD& red) {
    red[1] = gasdev();
    for (int i = 2; i <= npts; ++i) {
        const double d = tt[static_cast<size_t>(i)] - tt[static_cast<size_t>(i - 1)];
        // Chosen so that the squared coefficient and sigma² add up to 1, which keeps the variance
        // at 1 for steps of different length. For d = tau the coefficient is 0.368 and sigma
        // 0.930.
        const double sigma = std::sqrt(1.0 - std::exp(-2.0 * d / tau));
        red[static_cast<size_t>(i)] = std::exp(-d / tau) * red[static_cast<size_t>(i - 1)] + sigma * gasdev();
    }
}

// Polar method: one accepted pair of uniform numbers yields two normal ones. The second waits in
// gset, marked by iset, and is returned by the next call without drawing again.
double Tredfit::gasdev() {
    if (iset != 0) {
        iset = 0;
        return gset;
    }
    double g1 = 0.0, g2 = 0.0, r = 0.0;
    // Repeats until the point lies inside the unit circle; zero is excluded because the logarithm
    // and the division need r > 0.
    do {
        g1 = 2.0 * platformrandom() - 1.0;
        g2 = 2.0 * platformrandom() - 1.0;
        r = g1 * g1 + g2 * g2;
    } while (!(r > 0.0 && r < 1.0));
    const double fac = std::sqrt(-2.0 * std::log(r) / r);
    gset = g1 * fac;
    iset = 1;
    return g2 * fac;
}

// ---- the computation of the window ----

double redfitmemory(const Tredfit& est, const Tredfitsettings& s) {
    // Adds the kept simulations and the work arrays of one batch to the tables, following the
    // sizes that redfitsimulate and spectra allocate. A change to the batch size there has to be
    // repeated here.
    const int nfreq = Tredfit::frequencies(est.t, est.np, s.ofac, s.hifac, s.n50);
    const double nsim = s.montecarlo ? 1000 : 1;
    const double batch = std::min(100.0, nsim);
    const double kept = s.montecarlo ? nsim * (nfreq + 1.0) : 0.0;
    const double work = batch * (nfreq + 1.0 + est.np + 1.0 + s.n50 * Tredfit::segmentpoints(est.np, s.n50));
    return Tredfit::tablebytes(est.np, nfreq, s.n50) + (kept + work) * sizeof(double);
}

void redfitrunsinterval(int nout, int& lo, int& hi) {
    // For 200 frequencies r is 10, and the bounds before rounding are 86.36 and 114.76.
    const double r = std::sqrt(nout / 2.0);
    lo = static_cast<int>(Round(std::pow(r * 1.0088719 - 0.79557086, 2)));
    hi = static_cast<int>(Round(std::pow(r * 0.9955133 + 0.75751462, 2)));
}

namespace {

// freq[2]·Σ v[1..n] brought to varx.
void redfitscale(TarrayD& v, int n, double df, double varx) {
    double sum = 0.0;
    for (int i = 1; i <= n; ++i)
        sum += v[static_cast<size_t>(i)];
    // Afterwards df times the sum equals varx: the values 1, 2, 1 with df = 0.5 and varx = 4 are
    // doubled.
    const double fac = varx / (df * sum);
    for (int i = 1; i <= n; ++i)
        v[static_cast<size_t>(i)] *= fac;
}

// The simulation: nsim AR(1) series on the times of the series, in batches of 100 whose series
// are drawn one after another and whose spectra are computed together. Each spectrum is scaled to
// the variance varx and added to grrsum; with keep it also goes to grr[frequency·nsim + simulation].
void redfitsimulate(Tredfit& est, const Tredfitresult& r, int nsim, double varx, bool keep,
                    const std::function<void(int)>& progress, int threads, TarrayD& grrsum, std::vector<double>& grr) {
    const int nout = r.nout, np = est.np;
    const size_t un = static_cast<size_t>(nout) + 1;
    // Discards a normal number left over from an earlier run, so that the sequence starts with a
    // fresh pair.
    est.iset = 0;
    constexpr int batch = 100;
    TarrayDD red(static_cast<size_t>(std::min(batch, nsim)), TarrayD(static_cast<size_t>(np) + 1));
    TarrayDD gredx(red.size(), TarrayD(un));
    for (int first = 1; first <= nsim; first += batch) {
        // Reported before each batch: 1000 simulations give 0, 10, 20 up to 90. The product is
        // formed in 64 bits to avoid overflow.
        if (progress)
            progress(static_cast<int>(static_cast<int64_t>(first) * 100 / nsim));
        const int count = std::min(batch, nsim - first + 1);
        // The random numbers are drawn here on the calling thread, one series after another; only
        // the spectra are split, so the thread count does not change the simulated series.
        for (int b = 0; b < count; ++b)
            est.makear1(est.t, np, r.tau, red[static_cast<size_t>(b)]);
        est.spectra(red, count, gredx, threads);
        for (int b = 0; b < count; ++b) {
            const TarrayD& g = gredx[static_cast<size_t>(b)];
            double sum = 0.0;
            for (int i = 1; i <= nout; ++i)
                sum += g[static_cast<size_t>(i)];
            const double fac = varx / (r.freq[2] * sum);
            for (int i = 1; i <= nout; ++i) {
                const double v = g[static_cast<size_t>(i)] * fac;
                grrsum[static_cast<size_t>(i)] += v;
                if (keep)
                    grr[static_cast<size_t>(i) * nsim + static_cast<size_t>(first - 1 + b)] = v;
            }
        }
    }
}

// The Monte Carlo levels: per frequency the 80th, 90th, 95th and 99th percentile rows of the nsim
// sorted simulated values (not interpolated), bias-corrected.
void redfitlevels(Tredfitresult& r, const std::vector<double>& grr, int nsim) {
    // The division by corr matches the one applied to the spectrum in redfitcompute, so these
    // levels are to be compared with gxxc and not with gxx.
    const size_t un = static_cast<size_t>(r.nout) + 1;
    for (TarrayD* ci : {&r.ci80, &r.ci90, &r.ci95, &r.ci99})
        ci->assign(un, 0.0);
    // Positions in the sorted column, which counts from 1: 1000 simulations give 800, 900, 950 and
    // 990.
    const size_t idx80 = static_cast<size_t>(std::trunc(0.80 * nsim)),
                 idx90 = static_cast<size_t>(std::trunc(0.90 * nsim));
    const size_t idx95 = static_cast<size_t>(std::trunc(0.95 * nsim)),
                 idx99 = static_cast<size_t>(std::trunc(0.99 * nsim));
    TarrayD column(static_cast<size_t>(nsim) + 1);
    for (size_t i = 1; i < un; ++i) {
        // The values of one frequency lie together in grr, so a column is a single contiguous
        // copy.
        std::copy_n(grr.begin() + static_cast<std::ptrdiff_t>(i * nsim), nsim, column.begin() + 1);
        heapsort(nsim, column);
        r.ci80[i] = column[idx80] / r.corr[i];
        r.ci90[i] = column[idx90] / r.corr[i];
        r.ci95[i] = column[idx95] / r.corr[i];
        r.ci99[i] = column[idx99] / r.corr[i];
    }
}

} // namespace

Tredfitstatus redfitcompute(Tredfit& est, const Tredfitsettings& s, Tredfitresult& result,
                            const std::function<void(int)>& progress, int threads) {
    // The result is built in a local and moved out at the very end, so every status other than ok
    // leaves the caller's result as it was.
    const int np = est.np;
    const int n50 = s.n50;
    const int nsim = s.montecarlo ? 1000 : 1;
    const int nseg = Tredfit::segmentpoints(np, n50);
    // Comes first because the bias correction in gettau divides by the segment length minus 4.
    if (nseg < 5)
        return Tredfitstatus::toofewpoints;
    if (redfitmemory(est, s) > redfitmemorylimit)
        return Tredfitstatus::toomuchmemory;
    est.ierr = 0;
    Tredfitresult r;
    r.montecarlo = s.montecarlo;
    try {
        const double avgdt = (est.t[static_cast<size_t>(np)] - est.t[1]) / (np - 1);
        const double df = 1.0 / (s.ofac * nseg * avgdt);
        const double fnyq = s.hifac / (2.0 * avgdt);
        const int nout = redfitfrequencycount(fnyq, df);
        const size_t un = static_cast<size_t>(nout) + 1;
        r.nout = nout;
        r.freq.assign(un, 0.0);
        r.gxx.assign(un, 0.0);
        // Must precede gettau and the simulation, which use the segment count, windows and tables
        // set here.
        est.spectr(true, est.t, est.x, s.ofac, s.hifac, n50, s.iwin, r.freq, r.gxx);
        double sumg = 0.0;
        for (int i = 1; i <= nout; ++i)
            sumg += r.gxx[static_cast<size_t>(i)];
        // The area under the spectrum, since freq[2] is the grid spacing. The simulated and
        // theoretical spectra are scaled to the same area to make them comparable.
        const double varx = r.freq[2] * sumg;
        if (!est.gettau(r.tau))
            return Tredfitstatus::gettaufailed;

        std::vector<double> grr(s.montecarlo ? static_cast<size_t>(nsim) * un : 0); // [frequency][simulation]
        TarrayD grrsum(un, 0.0), grravg(un, 0.0);
        redfitsimulate(est, r, nsim, varx, s.montecarlo, progress, threads, grrsum, grr);
        for (int i = 1; i <= nout; ++i)
            grravg[static_cast<size_t>(i)] = grrsum[static_cast<size_t>(i)] / nsim;
        // Each simulated spectrum already has this area and so has their mean; scaling again only
        // removes accumulated rounding.
        redfitscale(grravg, nout, r.freq[2], varx);

        const double rho = std::exp(-avgdt / r.tau);
        r.gredth.assign(un, 0.0);
        // Theoretical spectrum of the process, falling from the zero frequency to the last one,
        // where the cosine is -1. For rho = 0.5 it runs from 3 to 1/3 before scaling.
        for (int i = 1; i <= nout; ++i)
            r.gredth[static_cast<size_t>(i)] =
                (1.0 - rho * rho) /
                (1.0 - 2.0 * rho * std::cos(redfitpi * r.freq[static_cast<size_t>(i)] / r.freq[un - 1]) + rho * rho);
        redfitscale(r.gredth, nout, r.freq[2], varx);
        r.corr.assign(un, 0.0);
        r.gxxc.assign(un, 0.0);
        for (size_t i = 1; i < un; ++i) {
            // The ratio of simulated to theoretical spectrum shows how far the estimate is
            // distorted by the sampling times; dividing the data's spectrum by it removes that
            // distortion. A ratio of 1.2 turns a value of 6 into 5.
            r.corr[i] = grravg[i] / r.gredth[i];
            r.gxxc[i] = r.gxx[i] / r.corr[i];
        }

        if (s.montecarlo)
            redfitlevels(r, grr, nsim);

        Tredfit::getdof(s.iwin, n50, r.dof);
        const struct {
            double* fac;
            double p;
        } levels[] = {{&r.fac80, 0.20}, {&r.fac90, 0.10}, {&r.fac95, 0.05}, {&r.fac99, 0.01}};
        for (const auto& level : levels) {
            *level.fac = getchi2(est.ierr, r.dof, level.p) / r.dof;
            if (est.ierr == 1)
                return Tredfitstatus::chi2failed;
        }
        // One false alarm is expected per segment length: 50 points give 0.02 and a falsealarm
        // level of 98 percent.
        const double alphacrit = 1.0 / nseg;
        r.faccrit = getchi2(est.ierr, r.dof, alphacrit) / r.dof;
        if (est.ierr == 1)
            return Tredfitstatus::chi2failed;

        auto signof = [&r](size_t i) {
            const double d = r.gxxc[i] - r.gredth[i];
            return d > 0 ? 1 : (d < 0 ? -1 : 0);
        };
        // A run is a stretch of frequencies on the same side of the theoretical spectrum, so the
        // signs + + - - + make 3. An exact tie has a sign of its own and also starts a new run.
        r.runs = 1;
        for (size_t i = 2; i < un; ++i)
            if (signof(i) != signof(i - 1))
                ++r.runs;
        redfitrunsinterval(nout, r.runslo, r.runshi);
        // The runs test is marked valid only for one segment, window 0, no oversampling and a
        // simulated bias correction.
        r.runstest = s.iwin == 0 && s.ofac == 1 && n50 == 1 && s.montecarlo;
        r.bandwidth = Tredfit::winbw(s.iwin, r.freq[2] - r.freq[1], s.ofac);
        r.falsealarm = (1.0 - alphacrit) * 100;
    } catch (const std::bad_alloc&) {
        return Tredfitstatus::outofmemory;
    }
    result = std::move(r);
    return Tredfitstatus::ok;
}
