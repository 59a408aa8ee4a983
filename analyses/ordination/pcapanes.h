// The panes that the principal components windows share (the PCA of the selected block and the
// landmark PCAs): the eigenvalue summary with its bootstrap columns, the score and loading tables,
// the scatter plot of the scores (with biplot, hulls, ellipses, spanning tree and labels) and the
// scree plot with the broken stick and the bootstrap ranges.
#pragma once

#include <functional>

#include <QStringList>

class QCheckBox;
class QComboBox;
class QObject;
class QTabWidget;
class QVBoxLayout;
class QWidget;

#include "analyses/ordination/pca.h"
#include "analyses/ordination/pcaresample.h"
#include "numlib/records.h"

class TgraphPane;
class TresultGrid;
struct grcontext;

// The attributes of the rows and columns of the data behind a result.
struct Tpcalabels {
    QStringList rownames, rowsymbols, colnames, group1names;
    TarrayCol rowcolors;
    TarrayI group1nums;
    int numgroups1 = 0;
    void take(const Tmyarray& data);
};

// "PC" (or heading), "Eigenvalue", "% variance" and one row per component (eigenvalues with 6,
// percentages with 5 significant digits); 5 columns (the last two empty) when bootcolumns is set,
// 3 otherwise.
void pcasummarytable(TresultGrid* grid, const TarrayD& d, int numcomp, bool bootcolumns,
                     const QString& heading = QStringLiteral("PC"));
// Columns 3 and 4 of the summary: "Eig 2.5%" and "Eig 97.5%" with the limits (5 digits).
void pcabootstraptable(TresultGrid* grid, const pca::Tbootstraplimits& limits, int numcomp);
// The scores of the M rows on components 1..numcomp (5 digits), "PC 1" ... above, row names left.
void pcascoretable(TresultGrid* grid, const pca::Tpcaresult& res, int numcomp, bool eigenvaluescale,
                   const QStringList& rownames);
// value(j, c) of the N variables on components 1..numcomp (5 digits), column names left.
void pcaloadtable(TresultGrid* grid, int N, int numcomp, const QStringList& colnames,
                  const std::function<double(int j, int c)>& value);

// A page of tabs (the caller adds it) with a result table filling its left and a column for options
// at its right: the summary of a components window.
QWidget* tablecolumnpage(QTabWidget* tabs, TresultGrid*& grid, QVBoxLayout*& column);

struct Tpcascatter {
    int a = 1, b = 2; // components on x and y
    bool eigenvaluescale = false, biplot = false, rowlabels = false, hulls = false, ellipses = false, mst = false,
         grouplabels = false;
};

// The controls of a scatter plot of scores, as a window holds them: the axis combo boxes "X axis:"
// and "Y axis:" and the boxes "95% ellipses", "Convex hulls", "Min. spanning tree", "Row labels",
// "Group labels", "Biplot" and "Eigenvalue scale" (all off).
struct Tpcascattercontrols {
    QComboBox* pc1Combo = nullptr;
    QComboBox* pc2Combo = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QCheckBox* biplotCheck = nullptr;
    QCheckBox* scaleCheck = nullptr;
    // Adds them to column; every change calls plot, a change of "Eigenvalue scale" then also
    // scalechanged (the score table follows it).
    void buildscattercontrols(QObject* context, QVBoxLayout* column, const std::function<void()>& plot,
                              const std::function<void()>& scalechanged);
    // The options they show (components counted from 1).
    Tpcascatter scatteroptions() const;
};

// The scores on components a and b (axes through the origin, titles "Component a"), the biplot
// vectors, the row labels (always added, visible as asked) and the group decorations.
void pcascatterplot(TgraphPane* pane, const pca::Tpcaresult& res, const Tpcascatter& o, const Tpcalabels& labels);
// Scores x[1..M], y[1..M] of two components (axes through the origin, the given titles) with the
// row labels (always added, visible as asked) and the group decorations of o; beforelabels, when
// given, adds its objects after the points (a biplot). o.a, o.b and o.biplot are not read.
void scorescatterplot(TgraphPane* pane, const TarrayD& x, const TarrayD& y, int M, const QString& xtitle,
                      const QString& ytitle, const Tpcascatter& o, const Tpcalabels& labels,
                      const std::function<void(grcontext*)>& beforelabels = {});
// The percentages of variance of components 1..numcomp as a line with dots, the bootstrap ranges
// as vertical bars when limits is given, and the broken stick (red, dash-dot).
void pcascreeplot(TgraphPane* pane, const TarrayD& d, int numcomp, const pca::Tbootstraplimits* limits,
                  bool brokenstick);
