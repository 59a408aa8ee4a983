// The modern analog technique: calibration blocks, proportions, the eight dissimilarity measures,
// the default analog threshold and the analog reconstruction. Pure computation; the window
// (matUnit) reads the selection and formats the results.
//
// Matrices and vectors are used from index 1 (element 0 unused); the caller sizes every result.
// A dissimilarity that cannot be formed (two samples without a taxon present in both) is the
// missing value: it takes no part in the threshold, the semivariogram or the analogs.
#pragma once

#include <string>

#include "numlib/records.h"
#include "numlib/types.h"

// The calibration layout shared with WA-PLS: column 1 of the block holds the environmental value,
// the other columns the taxa. The leading rows with a value are the modern samples (nmod), the
// following rows without one the downcore samples (npal). Returns the refusal text ("" when the
// layout is usable): "No modern samples specified", "No downcore samples specified" or "Modern and
// downcore samples must be in contiguous rows", in that order of checking.
std::string calibblocks(const TarrayDD& arr, int numrows, int& nmod, int& npal);

// Taxon proportions of the rows of a block (columns 2 .. ntax + 1): each present cell divided by the
// sum of the present cells of its row; missing cells stay missing. Modern rows 1..nmod go to
// modernarr[1..nmod][1..ntax] with their values of column 1 in env[1..nmod], the downcore rows to
// palarr[1..npal][1..ntax]; the three are sized here. Returns 0, or the 1-based row of the block
// whose sum is exactly 0 (nothing usable is then left in the outputs).
int matproportions(const TarrayDD& arr, int nmod, int npal, int ntax, TarrayDD& modernarr, TarrayDD& palarr,
                   TarrayD& env);

// The measures in the order of the window's list.
enum Tmatmeasure {
    matManhattan = 0,
    matSqrdEuclid,
    matSqrdCosine,
    matCanberra,
    matSqrdStdEuclid,
    matSqrdChord,
    matSqrdChi2,
    matBrayCurtis
};

// Dissimilarities between the rows a[1..na] and b[1..nb] (ntax taxa each) into d[1..na][1..nb],
// which the caller sizes. Terms run over the K taxa present in both rows; every measure but
// Bray-Curtis is rescaled by ntax/K. When a and b are the same matrix the result is filled from one
// triangle. sd[1..ntax] holds the modern standard deviations (Sqrd std Euclidean only).
void mat_manhattan(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax);
void mat_sqrdeuclid(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax);
void mat_sqrdcosine(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax);
void mat_canberra(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax);
void mat_sqrdstdeuclid(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax, const TarrayD& sd);
void mat_sqrdchord(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax);
void mat_sqrdchi2(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax);
void mat_braycurtis(TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax);
// The measure at position measure (Tmatmeasure); the standard deviations of Sqrd std Euclidean come
// from modern[1..nmod], whichever rows are compared.
void matdissimilarity(int measure, TarrayDD& d, const TarrayDD& a, const TarrayDD& b, int na, int nb, int ntax,
                      const TarrayDD& modern, int nmod);

// The present dissimilarities below the diagonal of moddist[1..nmod][1..nmod] (row j, columns
// 1..j - 1) sorted ascending into moddist_vec[1..ndist] (sized here) and the default threshold: the
// element at position trunc(0.1 ndist), or 0 when that position is 0 (fewer than ten pairs).
void compute_threshold(const TarrayDD& moddist, int nmod, TarrayD& moddist_vec, int& ndist, double& threshold);

enum Tmatweighting { matEqual = 0, matInverseDissimilarity, matInverseRank };

struct Tmatsettings {
    int weighting = matEqual;
    double threshold = 0; // analogs farther than this add nothing
    int nretain = 5;      // at most this many analogs (at least 1; more than the candidates use all)
    bool jump = false;    // stop after an analog whose dissimilarity jumps by jumplevel percent or more
    double jumplevel = 0;
};

// The analog estimate of each target t = 1..ntarget from its dissimilarities dist[t][1..nmod] to the
// modern samples with values env[1..nmod], into result[1..ntarget] (sized by the caller). With
// leaveoneout the target t is modern sample t and is not its own analog. The candidates are sorted by
// dissimilarity, equal ones by sample number. A target without any candidate gets the missing value.
void recon(const TarrayDD& dist, const TarrayD& env, TarrayD& result, int nmod, int ntarget, bool leaveoneout,
           const Tmatsettings& settings);

// Root mean square of reconstructed - observed over the samples where both are present; the missing
// value when there is none.
double calibrms(const TarrayD& observed, const TarrayD& reconstructed, int n);
