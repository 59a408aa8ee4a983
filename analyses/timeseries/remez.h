// Equiripple linear-phase FIR filters with symmetric taps (Parks-McClellan: the Remez exchange on a
// dense grid of 16 points per extremal frequency, then frequency sampling of the optimal amplitude
// response). Frequencies are in cycles per sample, 0 to 0.5. Arrays are used from index 0.
#pragma once

#include "numlib/types.h"

// The number of grid points of the design of numtaps taps over the bands (edges bands[0..2b-1]).
int remezgridsize(int numtaps, int numband, const TarrayD& bands);

// Designs the taps h[0..numtaps-1] (sized by the caller) for the bands with their desired values
// des[0..b-1] and weights weight[0..b-1]; typ 1 (symmetric) is the only kind. filterfailed is set
// when the exchange did not converge within 80 iterations (the last taps are kept then). Returns
// false, touching nothing, when a band has no positive width or the grid holds no more than
// r + 1 points (r + 1 the number of extremal frequencies).
bool remez(TarrayD& h, int numtaps, int numband, const TarrayD& bands, const TarrayD& des, const TarrayD& weight,
           int typ, bool& filterfailed);

// The steps of the design.
void CreateDenseGrid(int r, int numtaps, int numband, const TarrayD& bands, const TarrayD& des, const TarrayD& weight,
                     int gridsize, TarrayD& Grid, TarrayD& D, TarrayD& W, int symmetry);
void InitialGuess(int r, TarrayI& Ext, int gridsize);
void CalcParms(int r, const TarrayI& Ext, const TarrayD& Grid, const TarrayD& D, const TarrayD& W, TarrayD& ad,
               TarrayD& x, TarrayD& y);
double ComputeA(double freq, int r, const TarrayD& ad, const TarrayD& x, const TarrayD& y);
void CalcError(int r, const TarrayD& ad, const TarrayD& x, const TarrayD& y, int gridsize, const TarrayD& Grid,
               const TarrayD& D, const TarrayD& W, TarrayD& E);
// The new extremal set; false (Ext unchanged) when fewer than r + 1 extrema were found.
bool Search(int r, TarrayI& Ext, int gridsize, const TarrayD& E);
void FreqSample(int N, const TarrayD& A, TarrayD& h, int symm);
bool CheckConvergence(int r, const TarrayI& Ext, const TarrayD& E);
