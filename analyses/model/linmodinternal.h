#pragma once
// Helpers shared by the parts of the "Linear fit" window (controls, texts, plots).

#include <QString>

#include "numlib/records.h"
#include "platform/numberformat.h"

inline QString lf5(double v) { return v == MISSING ? QStringLiteral("Not available") : formatg(v, 5, 2); }

// Value i of a column (MISSING beyond its values, also for a text column).
inline double linvalue(const Tcolumn& c, int i) {
    return i < static_cast<int>(c.vec.size()) ? c.vec[static_cast<size_t>(i)] : MISSING;
}
