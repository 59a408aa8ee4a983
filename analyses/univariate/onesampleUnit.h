// The window "One-sample tests": a t test against a given mean, a Wilcoxon signed-rank test
// against a given median, a single case against the sample and a binomial proportion, one tab each.
#pragma once

#include "app/analysisform.h"

class QLineEdit;
class QTabWidget;
class TresultText;

class TonesampleForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TonesampleForm(QWidget* owner);

    // Takes the one selected column and shows the window; runs no test.
    void execute();
    void ttest();
    void wilcoxontest();
    void singletest();
    void binomtest();

    QTabWidget* TabControl1 = nullptr;
    QLineEdit* meanEdit = nullptr;
    QLineEdit* medianEdit = nullptr;
    QLineEdit* singleEdit = nullptr;
    QLineEdit* binomEdit = nullptr;
    QPushButton* tcomputeButton = nullptr;
    QPushButton* wilcox_computeButton = nullptr;
    QPushButton* single_computeButton = nullptr;
    QPushButton* binom_computeButton = nullptr;
    TresultText* t_HTMLText = nullptr;
    TresultText* wilcox_HTMLText = nullptr;
    TresultText* single_HTMLText = nullptr;
    TresultText* binom_HTMLText = nullptr;

    TcolumnsP columns;
    Tcolumn* col1 = nullptr; // inside columns
    TarrayD vec;             // the N present values of col1, from index 1
    int32_t N = 0;

private:
    // One tab: a result text and, at the right, a labelled edit field with a Compute button.
    TresultText* addtesttab(const QString& caption, const QString& label, QLineEdit*& edit, QPushButton*& button,
                            void (TonesampleForm::*test)());
};
