// The window "One-way ANCOVA": groups given as pairs of columns (covariate x, then y); the ANCOVA
// table with the test of equal slopes, the scatter plot with each group's regression line, and the
// table of the groups' means, adjusted means and slopes.
#pragma once

#include "analyses/univariate/ancova.h"
#include "app/analysisform.h"

class QCheckBox;
class QTabWidget;
class TresultGrid;
class TresultText;

class TancovaForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TancovaForm(QWidget* owner);

    // Takes the selected column pairs, computes and shows the window (closes it when a group is
    // degenerate).
    void execute();
    // The analysis, its text and the plot; sets err when a group is degenerate.
    void columnsplot();
    // The "Groups" table.
    void filltable();
    void labelsCheckChange();

    QTabWidget* TabControl1 = nullptr;
    TresultText* ancova_HTMLText = nullptr;
    TgraphPane* plot = nullptr;
    QCheckBox* labelsCheck = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TcolumnsP columns;
    int32_t N2 = 0;
    int32_t err = 0;
    TarrayDD arr; // [1..longest column][1..2 N2]
    TarrayI Nall, Nnonmiss;
    TarrayD slopes;
    double bwg = 0;
    // The analysis of the last columnsplot.
    Tancova result;
};
