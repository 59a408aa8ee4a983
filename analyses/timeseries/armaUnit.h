// The window "ARMA models": an ARMA(p, q) model fitted by exact maximum likelihood to one column,
// with its log-likelihood, Akaike's criterion, residuals and coefficients, and the intervention
// analysis of a step or pulse at the start or the end of the analysed range.
#pragma once

#include "app/analysisform.h"
#include "numlib/records.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TresultGrid;

class TarmaForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TarmaForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void filltables();

    void firstNeditChange();
    void lastNEditChange();

    TcolumnsP columns;
    Tcolumn* col1 = nullptr;
    int n = 0;
    TarrayD dat, e, indicator; // 1..n
    TarrayD alpha, beta;       // 1..p, 1..q
    TarrayD deltavec, sevec;   // rows 1..1001
    int firstsamp = 1, lastsamp = 0;
    double mean = 0;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QSpinBox *pSpin = nullptr, *qSpin = nullptr;
    QLabel *lhoodLabel = nullptr, *akaLabel = nullptr;
    QCheckBox *dataCheck = nullptr, *residualCheck = nullptr, *interventCheck = nullptr;
    QLineEdit *firstNedit = nullptr, *lastNEdit = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QLabel *magLabel = nullptr, *errLabel = nullptr, *deltaLabel = nullptr;
    TresultGrid *residualGrid = nullptr, *coeffGrid = nullptr, *optimGrid = nullptr;

private:
    void showfailure(const QString& message, bool intervention);
};
