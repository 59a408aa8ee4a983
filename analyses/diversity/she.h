// SHE analysis: samples pooled one after the other in column order; after each the number of
// individuals N, ln N, ln S, Shannon H and ln E = H - ln S of the pooled counts.
#pragma once

#include "numlib/types.h"

enum class Tsheerror { none, missing, zero };

struct Tsheresult {
    Tsheerror error = Tsheerror::none;
    TarrayD nvec, lnnvec, lnsvec, hvec, lnevec; // from index 1, one entry per sample
};

// Taxa in rows 1 .. m and samples in columns 1 .. n of arr. Refused (error set, arrays partly
// filled) at the first sample holding a missing entry, or while the pooled total of whole
// individuals is still 0.
Tsheresult sheanalysis(const TarrayDD& arr, int m, int n);
