// The window "Sample rarefaction": Mao's tau curve of the selected samples (taxa in rows, samples in
// columns) with its 95% band, as a plot and as a table.
#pragma once

#include "analyses/diversity/samprarefact.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class TresultGrid;

class TsamprarefactForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TsamprarefactForm(QWidget* owner);

    // Takes the selected block, computes and shows the window; fewer than two rows or columns are
    // refused.
    void execute();
    void compute();
    void columnsplot();
    void fillgrid();

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox* confCheck = nullptr;
    QComboBox* gridCombo = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TmyarrayP arr;
    int M = 0, bigH = 0;
    Tmaotau mt;
    bool computed = false;
};
