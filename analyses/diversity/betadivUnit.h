// The window "Beta diversity": eight presence-absence indices of beta diversity over all selected
// samples (taxa in rows, samples in columns, in column order) as a summary, and one of them for
// every pair of samples as a matrix.
#pragma once

#include "app/analysisform.h"

class QComboBox;
class QTabWidget;
class TresultGrid;
class TresultText;

class TbetadivForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TbetadivForm(QWidget* owner);

    // Takes the selected block (missing values as absences), computes and shows the window; a
    // single column is refused.
    void execute();
    void compute();
    void pairwise();

    QTabWidget* TabControl1 = nullptr;
    TresultText* TMSFMXHTMLText1 = nullptr;
    QComboBox* indexCombo = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TmyarrayP arr;
    int N = 0, M = 0;
};
