// The window "Diversity profiles": the Hill numbers of every selected sample over the orders
// alpha = 0 .. 3.96, as curves and as a table, with a bootstrap band on request.
#pragma once

#include "app/analysisform.h"
#include "numlib/types.h"

class QCheckBox;
class QTabWidget;
class TresultGrid;

class TdivfamilyForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TdivfamilyForm(QWidget* owner);

    // Takes the selected block (missing counts replaced by their column's mean), computes, plots,
    // lists and shows the window.
    void execute();
    void compute();
    // The band of every sample; then the table again.
    void bootdivfamily();
    void fillgrid();
    // The curves, with the band when "95% confidence" is on (computed first when missing).
    void columnsplot();

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox* bootCheck = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TmyarrayP arr;
    int m = 0, n = 0;
    TarrayD avec;
    TarrayDD dxy, bootlo, boothi;
    bool computed = false;
    bool haveboot = false;
};
