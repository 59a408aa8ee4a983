// The default 24-colour palette and round tick positions for an axis range.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using TAlphaColor = uint32_t;

// Writes the 24 palette colours into table[0..23]; series i (from 1) takes entry (i - 1) mod 24.
void defaultcolors(TAlphaColor (&table)[24]);

// Round ticks first, first + step, ..., last for about n ticks over min .. max; failed = 1 (and
// nothing else changed) when min > max, n <= 1 or the range is not finite. decimals and exponent
// describe the labels of the ticks inside the range.
void niceticks(int n, double& first, double& step, double& last, int& failed, int& decimals, double min, double max,
               bool& exponent);

// The ticks of niceticks for an axis from start to end. A range so narrow that niceticks widens it
// to take in 0 may keep none of its ticks inside: it is divided by round steps of its own instead
// (decimals 0, no exponent; distinctlabels gives the labels their digits). False when the axis
// gets no ticks.
bool axisticks(int n, double start, double end, double& first, double& step, double& last, int& decimals,
               bool& exponent);

// Labels of ticks `step` apart, in their order along the axis; format(v, extra) writes v with
// `extra` more digits than the usual form. Where neighbours would read the same in the usual form,
// all get as many more digits as it takes to tell them apart and to read within a hundredth of a
// step of their values; labels that already differ stay as they are.
std::vector<std::string> distinctlabels(const std::vector<double>& values, double step,
                                        const std::function<std::string(double, int)>& format);
