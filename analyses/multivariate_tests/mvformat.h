// Selection, number and mark-up helpers of the multivariate test windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QString>

#include "numlib/records.h"
#include "platform/numberformat.h"

// Reads the selection as a matrix and applies the analysis' check (a refusal text, or "" to
// accept). Shows the reader's message or the refusal and returns false when it can not be used.
bool readselection(TmyarrayP& selected, const std::function<std::string(const Tmyarray&)>& check);

inline constexpr uint32_t significantcolor = 0xFFFAEBD7, plaincolor = 0xFFFFFFFF;

// General format with 4 and 5 significant digits.
inline QString f4(double v) { return formatg(v, 4, 2); }
inline QString f5(double v) { return formatg(v, 5, 2); }
// The indent tag of the result mark-up.
inline QString indent(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }
// A line of a result text: the label, its value at x, a line break.
inline QString valueline(const QString& label, int x, const QString& value) {
    return label + indent(x) + value + QStringLiteral("<br>");
}
