// Pieces of the result texts of the two-sample and paired windows.
#pragma once

#include <initializer_list>
#include <utility>

#include <QString>

#include "numlib/records.h"

// g6, g5 and g4: the general format with 6, 5 or 4 significant digits.
QString g6(double v);
QString g5(double v);
QString g4(double v);
// The indent tag <ind x="x">.
QString ind(int x);
// "<b>label</b>", then each value after the indent tag of its position.
QString markuprow(const QString& label, std::initializer_list<std::pair<int, QString>> cells);
// "(lo hi)" in g5.
QString interval(double lo, double hi);
// A column name as mark-up text ("<" written as "&lt;").
QString markupname(const Tcolumn& col);
// "<b>title</b><br><br>" and the two names in bold italics, the second at x.
QString headline(const QString& title, const Tcolumn& col1, const Tcolumn& col2, int x);
// label, value 1 at 100, label again at x2, value 2 at x3, then ending.
QString twovalues(const QString& label, const QString& v1, int x2, int x3, const QString& v2, const char* ending);
