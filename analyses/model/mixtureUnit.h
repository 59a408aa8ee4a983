// The window "Mixture analysis": one column decomposed into a mixture of normal, exponential or
// Poisson groups, drawn over its histogram, with the log-likelihood, the corrected Akaike criterion,
// the groups' parameters and each value's weighted density under each group.
#pragma once

#include "analyses/model/mixture.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TresultGrid;

class TmixtureForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmixtureForm(QWidget* owner);

    void execute();
    void compute();
    void fillgrid();
    void columnsplot();

    TcolumnsP columns;
    int sample_size = 0;
    TarrayD vec, vecorg;
    std::vector<int> positions; // vec index in the column of each value of vecorg
    int groups = 2, a = mixnormal;
    TarrayD pk, mk, sk;
    bool failed = true;
    int numbins = 10;
    double startbin = MISSING, endbin = MISSING;

    QComboBox* modelCombo = nullptr;
    QSpinBox* groupSpin = nullptr;
    QLabel *lhoodLabel = nullptr, *akaLabel = nullptr;
    QCheckBox *kdeCheck = nullptr, *flipCheck = nullptr;
    QSpinBox* binsSpin = nullptr;
    QLineEdit *startEdit = nullptr, *endEdit = nullptr;
    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid *TMSFMXGrid1 = nullptr, *TMSFMXGrid2 = nullptr;
};
