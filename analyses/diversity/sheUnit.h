// The window "SHE analysis": ln S, H and ln E of the samples pooled in column order, plotted
// against the number of individuals N (or ln N) and listed.
#pragma once

#include "analyses/diversity/she.h"
#include "app/analysisform.h"

class QCheckBox;
class QTabWidget;
class TresultGrid;

class TsheForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TsheForm(QWidget* owner);

    // Takes the selected block, computes and shows the window; refused data leave it hidden.
    void execute();
    // False (after its message) when the data were refused.
    bool compute();
    void columnsplot();
    void fillgrid();

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox* lognCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TmyarrayP arr;
    int m = 0, n = 0;
    Tsheresult she;
    bool computed = false;
};
