// The numbers of the network plot, without widgets: the similarity matrix rescaled to percent,
// the edge counts of the nodes, and the circular and force-directed (Fruchterman-Reingold) node
// positions. Arrays are used from index 1.
#pragma once

#include <utility>
#include <vector>

#include "numlib/types.h"

// Rescales carr[1..M][1..M] (diagonal included) so that its smallest entry becomes 0 and its
// largest 100. Missing entries stay missing and take no part. A matrix whose entries are all equal
// becomes 100 everywhere.
void rescalesimilarity(TarrayDD& carr, int M);

// card[i] = number of j != i with carr[i][j] >= cutoff (card sized M + 1 here); maxcard is the
// largest, or 1 when all are 0.
void edgecounts(const TarrayDD& carr, int M, double cutoff, TarrayI& card, int& maxcard);

// Width of an edge of similarity s with edge scaling: 0.25 at the cutoff, 2.75 at 100 (0.25 when
// the cutoff is 100 or more).
double edgewidth(double s, double cutoff);

// Node i at angle 2 pi (i - 1) / M on the unit circle; x and y sized M + 1 here.
void circularlayout(int M, TarrayD& x, TarrayD& y);

// The forces of the layout for a distance d and the ideal edge length k: attraction d^2 / (2k);
// repulsion k^2 / (2d) within 10 / sqrt(M), 0 beyond.
double fa(double d, double k);
double fr(double d, double k, int M);

// Fruchterman-Reingold in a 10 x 10 frame, 200 iterations, temperature 0.5 cooled by 0.99 per
// iteration, attraction skipped in every 5th iteration, then each axis rescaled to -1 .. 1. The
// start positions are drawn from the platform generator, x then y for each node in turn. Two
// nodes on one spot are pushed apart along x as if 1e-9 apart (the lower-numbered one towards +x).
// x and y are sized M + 1 here.
void fruchtermanreingold(const TarrayDD& carr, int M, double cutoff, TarrayD& x, TarrayD& y);

// The layout between its iterations: node v at (px[v - 1], py[v - 1]) and the temperature t; the
// edges are the pairs (v, u), v > u, at or above the cutoff.
struct Tfrlayout {
    Tfrlayout(const TarrayDD& carr, int M, double cutoff);
    // Iteration number `iteration` (1 .. 200): repulsion, attraction unless the number is a
    // multiple of 5, the moves limited by t and clamped to the frame, then t cooled by 0.99.
    void iterate(int iteration);

    int M = 0;
    double k = 0, t = 0.5;
    std::vector<double> px, py;

private:
    std::vector<double> dx, dy;
    std::vector<double> fxs, fys; // one node's repulsion terms from the later nodes
    std::vector<size_t> edgestart;
    std::vector<int> edgeto;
};
