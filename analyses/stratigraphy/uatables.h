#pragma once
// The numbers behind the result tables of the unitary associations window, worked out from the
// data and the engine's state (TuaState) of a run; plain C++, the window formats them into its
// grids. n = number of taxa, U = number of UAs, S = number of selected sections, N = number of
// maximal cliques. Taxon, UA and clique numbers start at 1.

#include <string>
#include <vector>

#include "analyses/stratigraphy/unitary.h"

// One pair of sections of the section-similarity table.
struct Tuasecsim {
    int section1 = 0, section2 = 0; // numbers of the sections in row order, from 1
    std::string name1, name2;
    int common = 0, percentage = 0;
};
// Every pair of sections of the data (all rows, ticked or not), the first before the second,
// sorted by percentage descending (sort4). A section is a run of rows with one section number; its
// taxa are those present in at least one of its rows. Two sections without taxa give 0.
std::vector<Tuasecsim> uasectionsimilarities(const TuaInput& in);

// One row of the co-occurrence table: taxon i (the higher number) and j, how often their ranges
// overlap among the local maximal horizons of a section, and how often i was seen at or below j.
struct Tuacooccur {
    int i = 0, j = 0, cooc = 0;
    bool hassup = false; // BGDOrig[i][j] != 0: the superposition count and ratio are shown
    int sup = 0;
    double ratio = 0;
    int fad = -1; // BGB position of i's lowest horizon in the one section of a single co-occurrence
};
std::vector<Tuacooccur> uacooccurrences(const TuaState& st, int n);

// The pairs (i > j) of the "Virtual Edges" table: i entirely below j in BGDOrig[i][j] sections
// and entirely above it at least once.
struct Tuavirtualedge {
    int i = 0, j = 0, frequency = 0;
};
std::vector<Tuavirtualedge> uavirtualedges(const TuaState& st, int n);

// Localities of each taxon: entry t is the number of selected sections having a sample that holds
// t (entry 0 unused).
std::vector<int> ualocalities(const TuaState& st, int n);

// Distribution of taxon c: entry [u][s] (UA u = 1..U, section s = 1..S) is 2 when c belongs to UA
// u and a sample of section s holding c fits UA u alone, 1 when it belongs and samples of section s
// hold it but none fits u alone, else 0.
std::vector<std::vector<int>> uadistribution(const TuaState& st, int c);

// Diachronism of one taxon: the four choices (first UA, last UA, section) and the spans.
struct Tuadiachron {
    bool found = false; // some FAD sample fits a UA: otherwise the row shows its name only
    int fadmin[3] = {99999, 99999, 0}, fadmax[3] = {0, 0, 0}, ladmin[3] = {99999, 0, 0}, ladmax[3] = {0, 0, 0};
    int Da = 0, Dd = 0, Dt = 0;
};
std::vector<Tuadiachron> uadiachronism(const TuaState& st, int n); // entry t for taxon t

// Contradiction ratio: i below j over j below i, inverted when above 1.
double uacontraratio(const contraT& c);
// Sets every contradiction's ratio and sorts the list by ratio, largest first (equal ratios keep
// their order).
void uasortcontradictions(std::vector<contraT>& contralist);

// Per-taxon counts of the statistics table (entry 0 unused).
// Z: taxa in chordless four-cycles of co-occurrences (BGD = -1), each cycle counted once with a
// its smallest taxon and b the smaller of a's two neighbours (a < b < d, a < c). The count runs
// over the rows of the co-occurrence relation as bit sets, not over every quadruple.
std::vector<long long> uastatsZ(const TarrayII& BGD, int n);
// D: UAs holding t where no sample holding t fits that UA alone.
std::vector<int> uastatsD(const TuaState& st, int n);
// V: virtual-edge pairs in which t takes part.
std::vector<int> uastatsV(const TuaState& st, int n);
// C: contradiction weights per clique (entry k for clique k, 1..N).
std::vector<double> uastatsC(const TuaState& st);

// N(u) and D(u) of the UA table from its codes (rows 1..U, taxon columns 1..n): N = taxa with
// code 2 or 3; D(u) = lost / N(u - 1) + gained / N(u) for u > 1. dvalid[u] is false for UA 1 and
// where a count in a denominator is 0 (the cell stays empty).
struct Tuacounts {
    std::vector<int> N;
    std::vector<double> D;
    std::vector<bool> dvalid;
};
Tuacounts uatablecounts(const TarrayII& codes, int U, int n);

// Real arcs between consecutive UAs: entry u (1..U - 1) counts the pairs (a, b), a in UA u but
// not u + 1, b in UA u + 1 but not u, with BGD[a][b] > 0.
std::vector<int> uarealarcs(const TuaState& st, int n);

// Table files of the input tables: one row a line, every field followed by a tab, "." for an
// empty field, each line ended by a line feed; rows up to the last whose first or second field is
// not empty.
std::string uawritetablefile(const std::vector<std::vector<std::string>>& rows, int fields);
// Reads a table file into rows of `fields` fields (extra fields ignored, missing ones empty). A
// line holding a tab is split at its tabs (blanks around a field dropped), any other line at runs
// of blanks; a field that is exactly "." is empty. Lines end at LF, CR or CR LF; the last line may
// lack its end. One row per line, blank lines included; a last blank line is not a row.
std::vector<std::vector<std::string>> uareadtablefile(const std::string& text, int fields);

// The UA table as an SVG picture: taxon columns in the given header order (entry j - 1 for column
// j), codes[u][j] for UA u = 1..U (UA 1 at the bottom); code 2, or 3 without discontinuities, a
// black square, 1 a gray one, 3 with discontinuities a cross.
std::string uatablesvg(const std::vector<std::string>& headers, const TarrayII& codes, int U, int n,
                       bool discontinuities);
