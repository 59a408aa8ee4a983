// The window "Univariate statistics": fifteen summary statistics for each selected column (one
// column split by its groups), with bootstrap 95% confidence limits on request.
#pragma once

#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class TresultGrid;

class TunisummaryForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TunisummaryForm(QWidget* owner);

    // Takes the selected columns, shows the window and computes.
    void execute();
    // Fills the table from the columns the window holds and the bootstrap options.
    void compute();

    void bootCheckChange();

    TresultGrid* univarGrid = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;
    QComboBox* bootComb = nullptr;
    QCheckBox* bootCheck = nullptr;
    QLineEdit* bootnEdit = nullptr;
    QPushButton* Button1 = nullptr; // "Recompute"
    TcolumnsP columns;

private:
    void setbusy(bool busy);
};
