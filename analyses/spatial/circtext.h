// Pieces of the circular windows' result texts.
#pragma once

#include <QString>

// A column name as result mark-up: "&", "<" and ">" written as entities.
QString circescape(const std::string& name);
// <ind x="x">
QString circind(int x);
// A number in general format with the given significant digits.
QString circg(double v, int digits);
