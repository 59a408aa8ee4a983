// The window "Mantel test": the correlation of the distance matrices of two row blocks, or the
// partial correlation given a third, with a permutation p value.
#pragma once

#include "analyses/multivariate_tests/mantel.h"
#include "app/analysisform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TresultText;

class TmantelForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmantelForm(QWidget* owner);

    // Takes and checks the selection, builds the blocks and shows the window; computes nothing.
    void execute();
    // The test with the chosen indices and N ("Compute").
    void compute();

    QLineEdit* NEdit = nullptr;
    QComboBox* corrCombo1 = nullptr;
    QComboBox* corrCombo2 = nullptr;
    QComboBox* corrCombo3 = nullptr;
    QLabel* Label2 = nullptr;
    TresultText* TMSFMXHTMLText1 = nullptr;

    TmyarrayP arr;
    mantel::Tblocks blocks;
    TarrayDD carr1, carr2, carr3;
    int errflag = 0;
};
