// The window "Species packing (Gaussian)": a Gaussian response curve per taxon along the gradient
// of the first selected column, drawn for all taxa or one, with the optimum, tolerance and maximum
// of each taxon in a table.
#pragma once

#include "analyses/model/speciespack.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class TresultGrid;

class TspeciespackForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TspeciespackForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void filltable();

    TmyarrayP arr;
    int M = 0, N = 0;
    Tspeciespackresult result; // avec, bvec, cvec, minx, maxx
    bool computed = false;

    QComboBox* taxaCombo = nullptr;
    QCheckBox* flipCheck = nullptr;
    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
};
