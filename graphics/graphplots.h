// Statistical plot builders: grouped bars, steps, stems, box plots, rose diagrams and histograms
// with confidence bars and fitted normal and kernel curves, and the kernel bandwidth and default
// number of bins. Series are used from index 1; missing, NaN and infinite values are skipped; flip
// exchanges the two coordinates of every point added (horizontal bars and boxes).
#pragma once

#include <cstdint>

#include "graphics/graphmodel.h"
#include "numlib/types.h"

// Series k of m of a grouped bar chart: the bar of row i in the k-th of m parts of the half unit
// from i + offset - 1.25 to i + offset - 0.75, coloured colours[i] (rows beyond the list add none).
void addbars(grcontext* grc, const TarrayD& y, int k, int m, const TarrayCol& colours, bool flip, double offset);
// A step from i + offset - 1 to i + offset at y[i] per row, joined by risers to present successors.
void addsteps(grcontext* grc, const TarrayD& y, TAlphaColor colour, bool flip, double offset);
// A line from 0 to y[i] with a dot on top at i + offset - 1 per row.
void addstems(grcontext* grc, const TarrayD& y, TAlphaColor colour, bool flip, double offset);
// The box plot of the present values at position on the category axis, box width width. method 1
// takes quartiles by interpolation, any other by rounding. values comes back sorted: the present
// values ascending, then the others in their former order.
void addboxplot(grcontext* grc, TarrayD& values, int method, bool notch, bool outliers, bool flip, double position,
                double width);
// The rose diagram of angles in degrees (0 to 360; others are not counted) in bins sectors;
// maxcount returns the largest count. With draw false nothing is added; bins < 1 adds nothing and
// gives 0. reserved has no effect.
void addrosediagram(grcontext* grc, const TarrayD& angles, int reserved, int bins, bool sqrtradius, bool axial,
                    bool draw, bool sectors, bool density, bool labels, int& maxcount);
// The Gaussian kernel bandwidth of the present values (0 without any).
double kernelbandwidth(const TarrayD& values);
// The default number of histogram bins of the present values (at least 2).
int optimalbins(const TarrayD& values);
// The bin (1..bins) of v among bins equal bins from start to end. Only values from the start to
// the end, both included (start > end: from the end to the start), are counted; the end itself
// falls in the last bin. 0 for any other value, for start = end and for bins < 1.
int histogrambin(double v, int bins, double start, double end);
// The histogram of the present values as series k (from 0) of m, in bins bins from min to max; a
// min or max of the missing value or more is replaced by the sample's extreme and handed back.
// colour 0 takes the series colour. The bars count what histogrambin counts: values outside min ..
// max are left out. "No spread in data" (through nlmessage) when min = max.
void addhistogram(grcontext* grc, const TarrayD& values, int k, int m, TAlphaColor colour, int bins, double& min,
                  double& max, bool normal, bool kernel, bool flip, bool confidence, bool downward);
