// The FIR filter window's computations: the band layout of the four filter types, the design, the
// frequency response, and the centred convolution of a series.
#pragma once

#include <string>

#include "numlib/types.h"

enum class Tfiltertype { lowpass, highpass, bandpass, bandstop };

// The design settings: lo ("From"), hi ("To") and t (transition), in cycles per sample.
struct Tfirsettings {
    Tfiltertype type = Tfiltertype::lowpass;
    int tapn = 67;
    double lo = 0, hi = 0.1, t = 0.02;
};

// Bands (edges 0..2b-1), desired values and weights (0..b-1) of a layout.
struct Tfirbands {
    int numband = 0;
    TarrayD bands, des, weight;
};

// Corrects lo and hi in place so that every band has positive width within 0..0.5 and returns the
// bands; false when no such layout exists ("Transition band too wide").
bool firlayout(Tfirsettings& s, Tfirbands& b);

// A designed filter: the taps h[0..tapn-1], the gain hspec[1..specN] at (i - 1) 0.5 / specN, and
// whether the exchange converged.
struct Tfirdesign {
    TarrayD h, hspec;
    int specN = 0;
    bool filterfailed = false;
};

// Lays out the bands (correcting s) and designs the filter into d. On failure d is untouched and
// message holds the text to show.
bool firdesign(Tfirsettings& s, Tfirdesign& d, std::string& message);

// The gain of the taps at the frequencies i / Nf, i = 0..specN - 1, into hspec[1..specN] (Nf = 32 L
// with L the least power of 2 of at least 2 and at least the number of taps, specN = Nf / 2).
void firresponse(const TarrayD& h, TarrayD& hspec, int& specN);

// out[i] = sum over j of h[j] x[i - j + tapn div 2], i = 1..n, values outside 1..n counting as 0.
void filterData(const TarrayD& h, const TarrayD& x, int n, TarrayD& out);
