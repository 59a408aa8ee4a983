// The window "Circular analysis, one sample": the mean direction of one column of angles with a
// parametric and a bootstrap interval, kappa, Watson's U² test for the von Mises distribution and
// three tests of uniformity as a result text, and a rose diagram or arrow plot on a polar grid.
// The graph and its settings survive a rerun.
#pragma once

#include "app/plotform.h"
#include "numlib/types.h"

class QLineEdit;
class QProgressBar;

class TcirconeForm : public TplotForm {
    Q_OBJECT
public:
    explicit TcirconeForm(QWidget* owner);

    void execute();
    // All statistics and the result text from the column held, with the busy state.
    void recompute();
    void columnsplot() override;
    // The paint box's height follows its width: width + 20.
    void FormResize();

    TresultText* TMSFMXHTMLText1 = nullptr;
    QProgressBar* AniIndicator1 = nullptr;
    QRadioButton *roseRadio = nullptr, *arrowRadio = nullptr;
    QRadioButton *noneRadio = nullptr, *coarseRadio = nullptr, *fineRadio = nullptr;
    QCheckBox *orientCheck = nullptr, *geoCheck = nullptr, *equalareaCheck = nullptr, *meanCheck = nullptr,
              *countsCheck = nullptr, *kdeCheck = nullptr;
    QLineEdit* plotbinsEdit = nullptr;

    int error = 0;
    int n = 0;
    TarrayD vec, vecd;
    TarrayI origrow;
    double bconflow = 0, bconfhigh = 0, theta = 0;
    TcolumnsP columns;
    const Tcolumn* column = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
