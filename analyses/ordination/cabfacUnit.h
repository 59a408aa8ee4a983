// The window "CABFAC factor analysis": varimax factors of abundance data scaled to unit length,
// and, when the first column holds an environmental variable, the quadratic transfer function on
// the rotated loadings with its fitted values, its cross-validation and its file.
#pragma once

#include "analyses/ordination/ordinationform.h"
#include "numlib/types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TgraphPane;
class TresultGrid;

class TcabfacForm : public TordinationForm {
    Q_OBJECT
public:
    explicit TcabfacForm(QWidget* owner);

    void execute();
    // The factors with the current count and everything shown from them.
    void compute();
    void fillfactors();
    void fillscores();
    void fillenv();
    void columnsplot1();
    void columnsplot2();
    // The reconstruction plot; with a cross-validation item selected it draws new folds.
    void columnsplot3();
    void saveButtonClick();

    TmyarrayP arr;
    int M = 0, N = 0;
    bool hasenv = false;
    TarrayD env;
    TarrayDD speciesdata; // [1..M][1..N] the species columns as selected
    TarrayEE abund;       // [1..M][1..N] unit-length rows
    TarrayD lambda;
    TarrayDD Fpca;
    double eigtotal = 0;
    int eigensretain = 0;
    int factorsn = 0;
    TarrayEE F, USS, A;
    bool regression = false; // b and Yhatct exist
    TarrayD b;
    TarrayD Yhatct;
    bool computed = false;

    QSpinBox* factorsSpin = nullptr;
    QPushButton* saveButton = nullptr;
    TresultGrid* summaryGrid = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* pc1Combo = nullptr;
    QComboBox* pc2Combo = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    TresultGrid* factorsGrid = nullptr;
    TgraphPane* PaintBox2 = nullptr;
    QComboBox* compoCombo = nullptr;
    TresultGrid* scoresGrid = nullptr;
    TgraphPane* PaintBox3 = nullptr;
    QComboBox* crossvalCombo = nullptr;
    QCheckBox* reconellipseCheck = nullptr;
    QCheckBox* reconvexCheck = nullptr;
    QCheckBox* reconlabelsCheck = nullptr;
    QCheckBox* recongroupCheck = nullptr;
    QLabel* r2Label = nullptr;
    QLabel* rmsepLabel = nullptr;
    TresultGrid* reconGrid = nullptr;

private:
    QTabWidget* tabs = nullptr;
    QString speciesname(int j) const;
};
