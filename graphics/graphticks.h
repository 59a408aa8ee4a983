// The default 24-colour palette and round tick positions for an axis range.
#pragma once

#include <cstdint>

using TAlphaColor = uint32_t;

// Writes the 24 palette colours into table[0..23]; series i (from 1) takes entry (i - 1) mod 24.
void defaultcolors(TAlphaColor (&table)[24]);

// Round ticks first, first + step, ..., last for about n ticks over min .. max; failed = 1 (and
// nothing else changed) when min > max, n <= 1 or the range is not finite. decimals and exponent
// describe the labels of the ticks inside the range.
void niceticks(int n, double &first, double &step, double &last, int &failed, int &decimals, double min, double max,
               bool &exponent);
