/*
 * Builds and fills the grids that show comparisons between every two groups. A window makes a page
 * with addgridpage, writepairheaders sizes and clears its grid, and then fillpairtable or the two
 * Tukey writers put in the numbers. That order matters, since the writers neither resize the grid
 * nor erase old text.
 */
#include "analyses/univariate/pairtables.h"

#include <cmath>

#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/univariate/unitexts.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

QComboBox* pairmodecombo(QWidget* parent, const QString& statisticname) {
    auto* combo = new QComboBox(parent);
    // The items stand in the order of Tpairmode, so the index of the combo can serve directly as
    // the mode of fillpairtable.
    combo->addItems({QStringLiteral("Raw p values, uncorrected significance"),
                     QStringLiteral("Raw p values, sequential Bonferroni significance"),
                     QStringLiteral("Bonferroni corrected p values"), statisticname});
    combo->setCurrentIndex(rawuncorrected);
    return combo;
}

TresultGrid* addgridpage(QTabWidget* tabs, const QString& caption, std::initializer_list<QWidget*> above) {
    auto* page = new QWidget(tabs);
    auto* column = new QVBoxLayout(page);
    for (QWidget* w : above) {
        w->setParent(page);
        column->addWidget(w, 0, Qt::AlignLeft);
    }
    // The grid is a child of the page and the page belongs to tabs, so the caller must not delete
    // the returned pointer.
    auto* grid = new TresultGrid(page);
    column->addWidget(grid, 1);
    tabs->addTab(page, caption);
    return grid;
}

void writepairheaders(TresultGrid* grid, const QStringList& names) {
    const int k = static_cast<int>(names.size());
    grid->beginupdate();
    grid->clear();
    grid->setcolcount(k + 1);
    grid->setrowcount(k + 1);
    for (int i = 1; i <= k; ++i) {
        grid->setcell(i, 0, names[i - 1]);
        grid->setcell(0, i, names[i - 1]);
    }
    grid->endupdate();
}

void fillpairtable(TresultGrid* grid, const Tpairtable& t, int mode, int statdigits) {
    grid->beginupdate();
    for (int i = 1; i <= t.k; ++i)
        for (int j = 1; j <= t.k; ++j) {
            // The colour is reset before any test, so marks from an earlier mode vanish even where
            // the new mode finds no significance.
            grid->setcellcolor(i, j, pairplaincolor);
            if (i == j || std::isnan(t.p[i][j]))
                continue;
            bool significant = false;
            QString text;
            switch (mode) {
            case rawuncorrected:
                text = g4(t.p[i][j]);
                significant = t.p[i][j] < significancelevel;
                break;
            case rawsequential:
                text = g4(t.p[i][j]);
                // The sequential verdict depends on the other pairs as well, so it is read from
                // the table and cannot be told from the p shown in the cell.
                significant = t.seqbonfsig[i][j];
                break;
            case bonferronicorrected:
                text = g4(t.bonfP[i][j]);
                significant = t.bonfP[i][j] < significancelevel;
                break;
            // The statistic mode, in which no cell is coloured.
            default:
                text = formatg(t.stat[i][j], statdigits, 2);
            }
            grid->setcell(i, j, text);
            if (significant)
                grid->setcellcolor(i, j, pairsignificantcolor);
        }
    grid->endupdate();
}

// setcell takes the column first: the pair (1, 2) lands in column 1, row 2, leaving column 2, row
// 1 to writetukeyP.
void writetukeyQ(TresultGrid* grid, const Ttukey& t, int k) {
    grid->beginupdate();
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j)
            grid->setcell(i, j, g4(t.Q[i][j]));
    grid->endupdate();
}

// Works on the other half of the same grid, so it can be called again with another p matrix
// without disturbing the Q values; the colour is set either way, which clears old marks.
void writetukeyP(TresultGrid* grid, const TarrayDD& p, int k) {
    grid->beginupdate();
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j) {
            grid->setcellcolor(j, i, p[i][j] < significancelevel ? pairsignificantcolor : pairplaincolor);
            grid->setcell(j, i, g4(p[i][j]));
        }
    grid->endupdate();
}
