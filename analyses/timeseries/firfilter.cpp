/*
 * Turns a filter type and its edge frequencies into FIR taps, works out their gain and convolves a
 * series with them. firdesign drives the design: firlayout corrects the edges and lists the bands,
 * remez fits the taps to them, and firresponse samples the gain. filterData needs only finished
 * taps. Taps are indexed from 0, but the series and the gain start at index 1, so slot 0 of those
 * arrays stays 0 or unread.
 */
#include "analyses/timeseries/firfilter.h"

#include <algorithm>
#include <cmath>

#include "analyses/timeseries/remez.h"
#include "numlib/fft.h"

namespace {

void firband(Tfirbands& b, double lower, double upper, double des, double weight) {
    b.bands.push_back(lower);
    b.bands.push_back(upper);
    b.des.push_back(des);
    b.weight.push_back(weight);
    ++b.numband;
}

} // namespace

bool firlayout(Tfirsettings& s, Tfirbands& b) {
    const double t = s.t;
    b = Tfirbands();
    switch (s.type) {
    case Tfiltertype::lowpass:
        s.lo = 0;
        if (s.hi <= 0)
            s.hi = 0.01;
        // The cap leaves the stop band 0.002 of width: with t = 0.02, hi stops at 0.478 and the
        // stop band runs from 0.498 to 0.5.
        if (s.hi >= 0.5 - t - 0.002)
            s.hi = 0.5 - t - 0.002;
        firband(b, 0, s.hi, 1, 1);
        // Stop bands weigh 5 against 1 for pass bands, so remez holds their ripple tighter.
        firband(b, s.hi + t, 0.5, 0, 5);
        break;
    case Tfiltertype::highpass:
        s.hi = 0.5;
        if (s.lo <= 0)
            s.lo = 0.01;
        if (s.lo >= 0.5 - t - 0.002)
            s.lo = 0.5 - t - 0.002;
        firband(b, 0, s.lo, 0, 5);
        firband(b, s.lo + t, 0.5, 1, 1);
        break;
    case Tfiltertype::bandpass:
    case Tfiltertype::bandstop: {
        const bool pass = s.type == Tfiltertype::bandpass;
        if (s.lo - t < 0.002)
            s.lo = t + 0.002;
        if (s.hi + t > 0.498)
            s.hi = 0.5 - t - 0.002;
        if (s.lo >= s.hi)
            s.hi = s.lo + (pass ? 0.01 : 0.002);
        // The widened pair may reach past the top band: move it down to leave that band its width.
        if (s.hi + t > 0.498 + 1e-12) {
            // With t = 0.02, a band pass of 0.49 to 0.495 is capped to hi = 0.478, reopened to hi
            // = 0.5, then shifted by 0.022 to 0.468..0.478.
            const double shift = s.hi + t - 0.498;
            s.lo -= shift;
            s.hi -= shift;
        }
        // The 1e-12 keeps rounding in an edge just placed on its limit from counting as a failure.
        if (s.lo - t < 0.002 - 1e-12)
            return false;
        firband(b, 0, s.lo - t, pass ? 0 : 1, pass ? 5 : 1);
        firband(b, s.lo, s.hi, pass ? 1 : 0, pass ? 1 : 5);
        firband(b, s.hi + t, 0.5, pass ? 0 : 1, pass ? 5 : 1);
        break;
    }
    }
    return true;
}

bool firdesign(Tfirsettings& s, Tfirdesign& d, std::string& message) {
    // Work on a copy, so that s keeps its edges when either step fails.
    Tfirsettings corrected = s;
    Tfirbands b;
    TarrayD h(static_cast<size_t>(std::max(s.tapn, 1)), 0.0);
    bool failed = false;
    if (!firlayout(corrected, b) || !remez(h, s.tapn, b.numband, b.bands, b.des, b.weight, 1, failed)) {
        message = "Transition band too wide";
        return false;
    }
    s = corrected;
    d.h = std::move(h);
    d.filterfailed = failed;
    firresponse(d.h, d.hspec, d.specN);
    return true;
}

void firresponse(const TarrayD& h, TarrayD& hspec, int& specN) {
    const int tapn = static_cast<int>(h.size());
    int L = 2;
    while (L < tapn)
        L *= 2;
    // 67 taps give L = 128, Nf = 4096 and specN = 2048.
    const int Nf = 32 * L;
    specN = Nf / 2;
    TarrayD data(static_cast<size_t>(2 * Nf), 0.0);
    for (int k = 0; k < tapn; ++k)
        data[2 * k] = h[k];
    four1(data, Nf, true);
    hspec.assign(static_cast<size_t>(specN) + 1, 0.0);
    for (int i = 0; i < specN; ++i)
        hspec[i + 1] = 2.0 * Nf * std::hypot(data[2 * i], data[2 * i + 1]);
}

void filterData(const TarrayD& h, const TarrayD& x, int n, TarrayD& out) {
    const int tapn = static_cast<int>(h.size());
    const int half = tapn / 2;
    out.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        double s = 0;
        // Index i - j + half inside 1..n.
        const int jfrom = std::max(0, i + half - n), jto = std::min(tapn - 1, i + half - 1);
        for (int j = jfrom; j <= jto; ++j)
            s += h[j] * x[i - j + half];
        out[i] = s;
    }
}
