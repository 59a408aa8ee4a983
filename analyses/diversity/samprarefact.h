// Sample-based rarefaction by Mao's tau: the expected number of taxa found in h of H samples, from
// the incidence of each taxon, with its unconditional standard deviation.
#pragma once

#include "numlib/types.h"

struct Tmaotau {
    TarrayD tau, sigma; // from index 1 to H
    int Sobs = 0;
    double Sest = 0.0; // Chao 2 with the factor (H - 1)/H
};

// Taxa in rows 1 .. M and samples in columns 1 .. H of arr; an entry above 0 is a presence,
// anything else (a missing entry too) an absence.
void maotau(const TarrayDD& arr, int M, int H, Tmaotau& r);
