// The window "Markov chain": transition counts of sequences of states (one per selected column),
// observed and expected transition matrices and the chi-square test against independence, also
// for embedded chains.
#pragma once

#include "analyses/timeseries/markov.h"
#include "app/analysisform.h"
#include "numlib/records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TresultGrid;

class TmarkovForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmarkovForm(QWidget* owner);

    void execute();
    void compute();
    void fillgrid();

    TcolumnsP columns;
    Tmarkov chain;

    QComboBox* matrixCombo = nullptr;
    QCheckBox* embedCheck = nullptr;
    QLabel *chi2Label = nullptr, *pLabel = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
};
