// The window "Seriation": the selected presence-absence matrix ordered by rows (constrained) or by
// rows and columns (unconstrained), shown as black and white squares, with the seriation criterion,
// the Monte Carlo comparison of the constrained mode and the ordered matrix saved as SVG.
#pragma once

#include "analyses/ordination/seriation.h"
#include "app/analysisform.h"

class QLabel;
class QRadioButton;
class TresultGrid;

class TseriationForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TseriationForm(QWidget* owner);

    // Reads the selection (missing cells become absences), computes and shows the window.
    void execute();
    // The seriation in the checked mode, from arr.
    void compute();
    // Asks for a file name and writes the ordered matrix as SVG; a failed write is reported with the
    // file's name and leaves a previous file as it was.
    void saveButtonClick();

    TmyarrayP arr;
    int M = 0, N = 0;
    seriation::Tseriationresult res; // serdata, names and the criteria of the last computation

    QRadioButton* constrainedRadio = nullptr;
    QRadioButton* unconstrainedRadio = nullptr;
    QLabel* critLabel = nullptr;
    QLabel* meanLabel = nullptr;
    QLabel* stdLabel = nullptr;
    QLabel* zLabel = nullptr;
    QLabel* pLabel = nullptr;
    QPushButton* saveButton = nullptr;
    TresultGrid* seriGrid = nullptr;

private:
    // The nine labels of the Monte Carlo comparison.
    std::vector<QLabel*> montecarlolabels;
};
