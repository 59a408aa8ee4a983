// The window "Distrib. free range conf. intervals": for each selected column (the levels at which
// one taxon was found) the ranks and sizes of the gaps that bound the range extension at C = 0.5,
// 0.8 and 0.95, in a table, and the levels with the extensions in a plot.
#pragma once

#include "app/analysisform.h"
#include "numlib/records.h"
#include "numlib/types.h"

class QRadioButton;
class TgraphPane;
class TresultGrid;

class TrangefreeForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TrangefreeForm(QWidget* owner);

    // Fetches the columns, fills the table, plots and shows the window; a column with fewer than 6
    // levels stops it with a message.
    void execute();
    // The levels and the bounds of the checked confidence level.
    void columnsplot();

    TresultGrid* stringgrid1 = nullptr;
    TgraphPane* plotPane = nullptr;
    QRadioButton* Radio50 = nullptr;
    QRadioButton* Radio80 = nullptr;
    QRadioButton* Radio95 = nullptr;

    TcolumnsP columns;
    int cols = 0;
    // Per column 1..cols: the lower (0 when undefined) and upper (-1 when undefined) gap bound.
    TarrayD lo50, hi50, lo80, hi80, lo95, hi95;
};
