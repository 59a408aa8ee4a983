// The window "Combine errors": the inverse-variance weighted mean of values with their standard
// deviations, its standard error, and the histogram of the values with their mean error curve.
#pragma once

#include "analyses/univariate/combineerrors.h"
#include "app/analysisform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TgraphPane;

class TcombineErrorsForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TcombineErrorsForm(QWidget* owner);

    // Takes the selected two columns, checks them and shows the window with its plot.
    void execute();
    void columnsplot();
    void binsSpinChange();
    void startEditChange();
    void endEditChange();

    Tcombineerrors data;
    int numbins = 0;
    double startbin = MISSING, endbin = MISSING;

    TgraphPane* PaintBox1 = nullptr;
    QSpinBox* binsSpin = nullptr;
    QLineEdit *startEdit = nullptr, *endEdit = nullptr;
    QCheckBox* flipCheck = nullptr;
    QLabel *meanLabel = nullptr, *stdLabel = nullptr;

private:
    QString valuename;
};
