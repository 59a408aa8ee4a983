// Number and mark-up helpers of the multivariate test windows.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/numberformat.h"

inline constexpr uint32_t significantcolor = 0xFFFAEBD7, plaincolor = 0xFFFFFFFF;

// General format with 4 and 5 significant digits.
inline QString f4(double v) { return formatg(v, 4, 2); }
inline QString f5(double v) { return formatg(v, 5, 2); }
// The indent tag of the result mark-up.
inline QString indent(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }
