// Detrended correspondence analysis of a table of abundances (samples in rows, species in
// columns) after Hill's DECORANA procedure: reciprocal averaging with detrending by segments and
// non-linear rescaling of each axis or, without detrending, plain reciprocal averaging in which
// each axis is made orthogonal to the earlier ones. No downweighting of rare species, 4 rescalings
// with a length threshold of 0, four axes, and the integer scores (hundredths) of the published
// output. The routines keep the published procedure's names.
//
// Plain computation: messages go through nlmessage, pending events through the caller's
// keep-alive function. Vectors are used from index 1.
#pragma once

#include <array>
#include <functional>

#include "numlib/types.h"

namespace dca {

// The number of segments a spin box value gives: value + 4 clamped to 14..50, less 4 (10..46).
int effectivesegments(int spinvalue);

struct Tdcaresult {
    // Axes whose eigenanalysis succeeded: 1..axes (an axis after a failed one is not computed).
    int axes = 0;
    std::array<double, 5> eig{}; // [1..4], for the axes 1..axes
    // Per selected row (1..dcaN) and selected column (1..dcaM): whether it took part (a sample
    // with a positive value; a species with an entry), and its integer scores of axes 1 to 3. An
    // axis whose eigenvalue is below 1e-12 of the first (the first: below 1e-12) has scores 0.
    std::vector<bool> samplekept, specieskept;
    std::array<TarrayI, 4> samplescore, speciesscore; // [1..3][1..dcaN or dcaM]
};

class Tdca {
public:
    // dcarr[j][i]: value of species j (1..dcaM) in sample i (1..dcaN); ira 0 detrends by segments,
    // 1 orthogonalises; segments from the window's spin box. keepalive runs between the main steps.
    Tdca(const TarrayDD& dcarr, int dcaM, int dcaN, int ira, int segments, std::function<void()> keepalive);

    // The whole analysis; false when the data reading failed ("No more space for data"; err = 1).
    // An axis that fails shows "Eigenanalysis failed for axis " + its number and ends the axes.
    bool compute(Tdcaresult& result);

    int err = 0;

    // The routines of the procedure (public for the tests).
    int QUIKIN();
    void XMAXMI(const TarrayD& v, int n, double& axmax, double& axmin) const;
    void XYMULT(const TarrayD& x, TarrayD& u) const;
    void YXMULT(const TarrayD& y, TarrayD& v) const;
    void CUTUP(const TarrayD& x, TarrayI& segments) const;
    void DETRND(TarrayD& x, const TarrayI& segments) const;
    void TRANS(const TarrayD& y, TarrayD& out, int earlier);
    void SEGMNT(TarrayD& x, TarrayD& y, TarrayD& varsum, TarrayD& countsum, int m) const;
    void SMOOTH(TarrayD& z, int m) const;
    void STRTCH(TarrayD& x, TarrayD& y) const;
    int EIGY(TarrayD& x, TarrayD& y, double& eig, int earlier);

    // The condensed data after QUIKIN: mi kept samples, n species, entries ibegin[i]..iend[i].
    int mi = 0, n = 0, nentries = 0;
    int ira = 0, mk = 0;
    TarrayI ibegin, iend, idat, rownum;
    TarrayD qidat, rowtot, coltot;
    TarrayI ix1, ix2, ix3;
    TarrayD x1, x2, x3;

private:
    const TarrayDD& dcarr;
    int dcaM, dcaN;
    std::function<void()> keepalive;
};

} // namespace dca
