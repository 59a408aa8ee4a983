// A series for the compute tests: the values from index 1 (index 0 unused).
#pragma once

#include <initializer_list>

#include "numlib/types.h"

inline TarrayD seriesof(std::initializer_list<double> v) {
    TarrayD y{0.0};
    y.insert(y.end(), v);
    return y;
}
