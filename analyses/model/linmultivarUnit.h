// The window "Multivariate linear regression (1 independent, n dependent)": a line per dependent
// variable, the overall R², the MSE and the Wilks' lambda MANOVA of the regression, a plot of one
// dependent variable with its line, and the table of lines, residuals or predictions.
#pragma once

#include "app/analysisform.h"
#include "numlib/types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class TresultGrid;
class TresultText;

class TlinmultivarForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TlinmultivarForm(QWidget* owner);

    // Reads and checks the selection, then computes and shows the window.
    void execute();
    // The regressions, the MANOVA and every pane; error = 1 after "Zero variance on X".
    void compute();
    // The plot and value labels of the dependent variable chosen in varCombo.
    void columnsplot();
    // The grid as chosen in gridCombo.
    void filltable();

    TmyarrayP orgarr; // the selection as read (names, attributes, which values were missing)
    TarrayDD arr;     // its matrix with missing values replaced by column means
    int M = 0, N = 0;
    TarrayD slopes, intercepts, errslopes, errintercepts, rs, ps;
    bool computed = false;
    int error = 0;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* varCombo = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QLabel *slopeLabel = nullptr, *intLabel = nullptr, *erraLabel = nullptr, *errbLabel = nullptr, *rLabel = nullptr,
           *pLabel = nullptr;
    TresultText* stat_HTMLText = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QComboBox* gridCombo = nullptr;

protected:
    // The window under another caption and manual page (the landmark regressions build on it).
    TlinmultivarForm(QWidget* owner, const QString& caption, const QString& helppage);
    // Takes a checked selection: orgarr, M, N, arr (its matrix with missing values replaced by
    // column means) and the names in varCombo.
    void takeselection(TmyarrayP selection, TarrayDD imputed);
    // Runs in compute after the tables are filled and before the result text is shown.
    virtual void aftertables() {}
};
