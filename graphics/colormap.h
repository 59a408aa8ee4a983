// Colour schemes: a value turned into an opaque colour of the graph's scheme.
#pragma once

#include <cstdint>

struct grcontext;
using TAlphaColor = uint32_t;

// Scheme 0 Cold-hot, 1 Grayscale, 2 Flame, 3 Autumn, 4 Correlation (any other: black);
// colorscalemin and colorscalemax map to the two ends; the missing value gives white.
TAlphaColor colormap(const grcontext *grc, double value);
