#pragma once
// Helpers shared by the sources of the constrained optimization engine.

#include <cstddef>

#include "numlib/types.h"

// An index of the engine's 1-based arrays.
inline size_t cix(int i) { return static_cast<size_t>(i); }

// An observed level: not 0 (not observed) and not the missing value of an empty cell.
inline bool conopobserved(double v) { return v != 0.0 && v != MISSING; }
