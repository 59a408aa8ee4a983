// The window "Elliptic Fourier shape coefficients": 30 normalised elliptic Fourier harmonics of
// each closed outline (one per selected row, x, y pairs) in a table with the size of the outline,
// and one outline rebuilt from the table's coefficients with a chosen number of harmonics.
#pragma once

#include <QChar>

#include "app/analysisform.h"
#include "numlib/types.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;
class TresultGrid;

class TefacoeffForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TefacoeffForm(QWidget* owner);

    // Reads and checks the selection, fills the table and the shape list, draws and shows the
    // window. A refused selection leaves an open window with its earlier data.
    void execute();
    // Rebuilds and draws the outline of the row chosen in shapeCombo from its table texts.
    void drawshape();
    // The table again with the state of rotCheck.
    void rotCheckChange();

    TmyarrayP arr;
    double ea0 = 0, ec0 = 0;
    int err = 0;
    int M = 0, N2 = 0;

    QTabWidget* TabControl1 = nullptr;
    TresultGrid* coeffGrid = nullptr;
    QCheckBox* rotCheck = nullptr;
    QComboBox* shapeCombo = nullptr;
    QSpinBox* modesSpin = nullptr;
    TgraphPane* PaintBox1 = nullptr;

private:
    // The coefficients of every row of data into the table; false (table untouched) when an outline
    // failed.
    bool filltable(const Tmyarray& data);
    QChar tablesep; // the decimal separator the table's numbers were written with
};
