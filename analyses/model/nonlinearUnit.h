// The window "Nonlinear fit": one of ten curve models fitted to two selected columns, with the
// parameters, optional 95% bootstrap intervals and band, the Akaike value and the graph of the data
// with the fitted curve and its equation.
#pragma once

#include "analyses/model/nonlinear.h"
#include "analyses/model/regressionpanes.h"
#include "app/analysisform.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;

// The equation of the fitted model as the graph's title, numbers with 5 significant digits.
QString nlequation(int code, const Tnlparams& p, bool zero);

class TnonlinearForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TnonlinearForm(QWidget* owner);

    void execute();
    void compute();
    void bootstrap();
    void columnsplot();

    Txypairs pairs; // vec1, vec2, N and the attributes of their rows
    Tnlranges ranges;
    int err = 0;
    // The last successful fit: its model, "Zero constant" and parameters.
    int fitcode = 0;
    bool fitzero = false;
    Tnlparams fit;
    bool fitted = false;
    // The bootstrap of that fit (shown only when it succeeded).
    Tnlbootresult boot;
    bool hasband = false;

    TgraphPane* PaintBox1 = nullptr;
    QListWidget* TMSFMXTableView1 = nullptr;
    QCheckBox *zeroCheck = nullptr, *confCheck = nullptr, *labelsCheck = nullptr;
    QLabel* captions[4] = {};       // "a:" … "d:"
    QLabel* valuelabels[4] = {};    // the parameters
    QLabel* intervallabels[4] = {}; // their bootstrap intervals
    QLabel* akaikeLabel = nullptr;
    QLabel* warningLabel = nullptr; // the refinement stopped at its call limit
    QProgressBar* ProgressBar1 = nullptr;

private:
    void setbusy(bool busy);
};
