// The window "Abundance distribution models": one of four species-abundance models fitted to one
// column of abundances, with its parameters and chi-square test in four result lines, a plot of
// observed against expected values and a table of the same numbers.
#pragma once

#include "analyses/model/abundance.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class TresultGrid;

class TabundanceForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TabundanceForm(QWidget* owner);

    void execute();
    // Refits the chosen model and redraws the plot and table.
    void columnsplot();

    TcolumnsP columns;
    Tabundancedata data; // n (S), vec1, vec2 and vec2log

    QComboBox* modelCombo = nullptr;
    QCheckBox* logCheck = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* abundGrid = nullptr;

private:
    void setlines(int model, const Tabundancefit& fit);
    void drawfit(const Tabundancefit& fit);
    void filltable(int model, const Tabundancefit& fit);
};
