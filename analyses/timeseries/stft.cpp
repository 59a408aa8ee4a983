/*
 * Computes the power spectrum of a window slid over every position of a series, then scales the
 * result into a logarithmic image. spectrogram prepares its weights or tapers once, goes through
 * the positions in blocks and spreads each block over parallel chunks. stftimage works on the
 * finished matrix, since it needs the overall maximum before it can scale a single cell.
 */
#include "analyses/timeseries/stft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numlib/fft.h"
#include "numlib/multitaper.h"
#include "numlib/parallel.h"

// The cosine windows go through one full turn from k = 1 to W, so Hanning is 0 at both ends. Welch
// peaks at k = H + 1: with W = 32 its weight is 0 at k = 1, 1 at k = 17 and about 0.12 at k = 32.
double stftweight(int window, int k, int W) {
    const int H = W / 2;
    const double x = 2 * std::numbers::pi * (k - 1) / (W - 1);
    switch (window) {
    case 1: {
        const double u = static_cast<double>(k - H - 1) / H;
        return 1 - u * u;
    }
    case 2:
        return 0.5 - 0.5 * std::cos(x);
    case 3:
        return 0.54 - 0.46 * std::cos(x);
    case 4:
        return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    default:
        return 1;
    }
}

void spectrogram(const TarrayD& vec, int N, int W, int window, TarrayDD& powmatrix,
                 const std::function<void(int)>& atblock) {
    // The transform length L is four times the window, which sets the bins closer together: W = 32
    // gives 64 bins, 1/128 apart.
    const int H = W / 2, nbins = 2 * W, L = 4 * W;
    const size_t bins = static_cast<size_t>(nbins);
    powmatrix.assign(static_cast<size_t>(N) + 1, TarrayD(bins + 1, 0.0));
    const bool multitaper = window >= 5;
    // Windows 5, 6 and 7 give 3, 4 and 5 tapers.
    const int K = window - 2;
    TarrayD lam, tapers, tapsum, weights(static_cast<size_t>(W) + 1, 1.0);
    if (multitaper) {
        lam.assign(static_cast<size_t>(K) + 1, 0.0);
        tapers.assign(static_cast<size_t>(W) * K + 1, 0.0);
        tapsum.assign(static_cast<size_t>(K) + 1, 0.0);
        multitap(W, K, lam, tapers, tapsum, 3);
    } else
        for (int k = 1; k <= W; ++k)
            weights[static_cast<size_t>(k)] = stftweight(window, k, W);
    // The segment of position C: vec[C + k - H], k = 1..W, 0 outside 1..N.
    const auto segment = [&](int C, int k) {
        // With W = 32 the segment covers C - 15 to C + 16.
        const int at = C + k - H;
        return at >= 1 && at <= N ? vec[static_cast<size_t>(at)] : 0.0;
    };
    int C = 1;
    while (C <= N) {
        if (C % 200 == 0 && atblock)
            atblock(C);
        // C = 1 gives the block 1..199 and C = 200 the block 200..399.
        const int first = C, last = std::min(N, (C / 200 + 1) * 200 - 1);
        parallelchunks(last - first + 1, [&](int chunk, int stride) {
            if (multitaper) {
                TarrayD x(static_cast<size_t>(W)), spectrum(static_cast<size_t>(L / 2 + 2)),
                    dof(static_cast<size_t>(L / 2 + 2)), fvalues(static_cast<size_t>(L / 2 + 2));
                // Chunk numbers below stride give disjoint sets of positions, so each row of
                // powmatrix has one writer and needs no lock. The work arrays are local to the
                // chunk for the same reason.
                for (int P = first + chunk; P <= last; P += stride) {
                    for (int k = 1; k <= W; ++k)
                        x[static_cast<size_t>(k - 1)] = segment(P, k);
                    domtapspec(x, W, 2, K, 1, spectrum, 1, 3, dof, fvalues, lam, tapers, tapsum, L, W);
                    TarrayD& row = powmatrix[static_cast<size_t>(P)];
                    for (size_t m = 0; m + 1 < bins; ++m)
                        row[m] = spectrum[m + 1];
                    row[bins - 1] = 0;
                }
            } else {
                TarrayD buffer(2 * static_cast<size_t>(L));
                for (int P = first + chunk; P <= last; P += stride) {
                    // four1 leaves its result in the buffer, so the zeros behind the W samples
                    // must be restored for each position. Samples go into the even slots, the real
                    // parts.
                    std::fill(buffer.begin(), buffer.end(), 0.0);
                    for (int k = 1; k <= W; ++k)
                        buffer[2 * static_cast<size_t>(k - 1)] = segment(P, k) * weights[static_cast<size_t>(k)];
                    four1(buffer, L, true);
                    TarrayD& row = powmatrix[static_cast<size_t>(P)];
                    for (size_t m = 0; m < bins; ++m)
                        row[m] = buffer[2 * m] * buffer[2 * m] + buffer[2 * m + 1] * buffer[2 * m + 1];
                }
            }
        });
        C = last + 1;
    }
}

void stftimage(const TarrayDD& powmatrix, int N, int nbins, TarrayDD& image, double& lo, double& hi) {
    const size_t bins = static_cast<size_t>(nbins), nu = static_cast<size_t>(N);
    image.assign(bins + 1, TarrayD(nu + 1, 0.0));
    double max = 0;
    for (size_t C = 1; C <= nu; ++C)
        for (size_t m = 0; m < bins; ++m)
            max = std::max(max, powmatrix[C][m]);
    lo = 0;
    hi = 0;
    bool first = true;
    for (size_t C = 1; C <= nu; ++C)
        for (size_t m = 0; m < bins; ++m) {
            // A spectrogram without power (a constant series) shows the lowest colour throughout.
            double v = max > 0 ? powmatrix[C][m] / max : 0;
            if (v <= 0)
                v = 1e-10;
            // The 1e-10 only keeps log2 finite, as the floor of -8 applies to it anyway. A quarter
            // of the maximum gives -2; a thousandth gives -9.97, raised to -8.
            const double L = std::max(std::log2(v), -8.0);
            // Bin 0 goes to the last row and the highest bin to row 1, so frequency increases
            // towards the top.
            image[bins - m][C] = L;
            lo = first ? L : std::min(lo, L);
            hi = first ? L : std::max(hi, L);
            first = false;
        }
}
