// The window "Survival analysis": Kaplan-Meier curves of groups of (time, censoring code) column
// pairs, their steps, and the log-rank, Wilcoxon and Tarone-Ware tests of the first two groups.
#pragma once

#include "analyses/univariate/survival.h"
#include "app/analysisform.h"

class QCheckBox;
class QTabWidget;
class TgraphPane;
class TresultGrid;
class TresultText;

class TsurvivalForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TsurvivalForm(QWidget* owner);

    // Takes the selected column pairs, computes everything and shows the window.
    void execute();
    void columnsplot();
    void fillgrid();

    int numcurves = 0;
    Tsurvivalresult result;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox* censorCheck = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultText* survival_HTMLText = nullptr;

private:
    QStringList names; // the time column of each group
};
