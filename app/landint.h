// Landmark link polygons: each polygon (or line) is a list of landmark numbers.
#pragma once

#include <cstdint>
#include <vector>

// One landmark number of a landmark link polygon.
struct landintR {
    int32_t landmark = 0;
};

using Tlandmarkpolygon = std::vector<landintR>;
using Tlandmarkpolygons = std::vector<Tlandmarkpolygon>;
