// The square result tables of pairwise comparisons between groups: names in row 0 and column 0, the
// diagonal empty, significant cells coloured. Shared by the several-sample windows.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <QStringList>

#include "analyses/univariate/groupcomparisons.h"

class QComboBox;
class QTabWidget;
class QWidget;
class TresultGrid;

inline constexpr uint32_t pairsignificantcolor = 0xFFFAEBD7, pairplaincolor = 0xFFFFFFFF;

// The display modes of a pairwise table, in this order: raw p with uncorrected significance, raw p
// with sequential Bonferroni significance, Bonferroni corrected p, and the statistic.
enum Tpairmode { rawuncorrected = 0, rawsequential = 1, bonferronicorrected = 2, statistic = 3 };
// A combo box of the four modes, the last named after the statistic; the first one chosen.
QComboBox* pairmodecombo(QWidget* parent, const QString& statisticname);

// A new page of tabs: the given widgets (reparented), left-aligned one below the other, above a
// result grid that takes the rest of the page.
TresultGrid* addgridpage(QTabWidget* tabs, const QString& caption, std::initializer_list<QWidget*> above);
// Sizes the table to k + 1 columns and rows, empties it and writes the names into row 0 and
// column 0.
void writepairheaders(TresultGrid* grid, const QStringList& names);
// Writes every off-diagonal cell of t in the given mode (white first, significant cells coloured);
// the statistic in the general format with statdigits significant digits. Pairs that were not
// tested stay empty.
void fillpairtable(TresultGrid* grid, const Tpairtable& t, int mode, int statdigits);

// Tukey's table: Q below the diagonal (the cell in column i, row j for i < j), and p above it
// (column j, row i), coloured when p < 0.05.
void writetukeyQ(TresultGrid* grid, const Ttukey& t, int k);
void writetukeyP(TresultGrid* grid, const TarrayDD& p, int k);
