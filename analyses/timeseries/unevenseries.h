// The series of the spectral windows that accept uneven sampling (Lomb periodogram, REDFIT): one
// selected column gives its values at the row positions 1 .. nall, two columns give times (first)
// and values (second).
#pragma once

#include <string>

#include "numlib/records.h"

// Builds t[1..n] and y[1..n] in row order from the selected columns: with one column the present
// values and their positions within the selection (so a missing value leaves a gap in time), with
// two columns the rows where both are present. Returns an empty text, or the message that refuses
// the selection: "No data selected", "One or two columns must be selected", "Equal number of
// values in the two columns required" (the selected lengths nall differ, whatever the present
// counts), or "No valid data in column" and the name for a column of texts.
std::string buildunevenseries(const Tcolumns& columns, TarrayD& t, TarrayD& y, int& n);

// True when two consecutive times of the ascending t[1..n] are equal.
bool hasduplicatetimes(const TarrayD& t, int n);
