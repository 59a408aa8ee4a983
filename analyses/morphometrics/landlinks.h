// The landmark links of the document drawn into a landmark window's graph: a polygon of two
// landmarks as one line, one of three or more as a closed outline through its landmarks in order.
// The polygons come from files: one with fewer than two landmarks, or naming a landmark outside
// 1..k, is not drawn.
#pragma once

#include <utility>
#include <vector>

#include "app/landint.h"
#include "graphics/graphmodel.h"
#include "numlib/types.h"

// Whether polygon can be drawn among k landmarks: at least two landmarks, each in 1..k.
bool drawablelink(const Tlandmarkpolygon& polygon, int k);

// The segments (a, b) of the drawable polygons, in list order: one for a polygon of two landmarks,
// p for one of p >= 3 (each landmark to the next, the last back to the first).
std::vector<std::pair<int, int>> linksegments(const Tlandmarkpolygons& polygons, int k);

// Adds the drawable polygons at the landmarks (x[j], y[j]), j = 1..k: black, solid, layer 1, the
// graph's pen width; a line (addline) for two landmarks, an unfilled Polygon object for more.
void addlandmarklinks(grcontext* grc, const Tlandmarkpolygons& polygons, const TarrayD& x, const TarrayD& y, int k);
