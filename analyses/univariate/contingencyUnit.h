// The window "Contingency table": the chi-square test of a table of counts with its Monte Carlo
// p value, Fisher's exact test (computed in a background task), Cramer's V and the contingency
// coefficient, and a tab of residuals. With "Sample vs. expected" ticked, a goodness-of-fit test
// of an observed column against an expected column instead.
#pragma once

#include <atomic>
#include <string>

#include "analyses/univariate/taskform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class QWidget;
class TresultGrid;
class TresultText;

class TcontingencyForm : public TtaskForm {
    Q_OBJECT
public:
    explicit TcontingencyForm(QWidget* owner);
    ~TcontingencyForm() override;

    // Takes the selected table, shows the window and starts Fisher's exact test.
    void execute();
    // The chi-square part of the current mode into the Tests text.
    void columnsplot();
    // The residual grid for the item chosen in residCombo.
    void filltable();

    void computeButtonClick() { columnsplot(); }
    void expectedCheckChange();
    void residComboChange() { filltable(); }
    void Timer1Timer() { exact_seconds.fetch_add(1); }

    QTabWidget* TabControl1 = nullptr;
    QWidget* TabItemTests = nullptr;
    QWidget* TabItemResiduals = nullptr;
    TresultText* contingency_HTMLText = nullptr;
    QCheckBox* expectedCheck = nullptr;
    QLineEdit* permEdit = nullptr;
    QPushButton* computeButton = nullptr;
    QComboBox* residCombo = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QTimer* Timer1 = nullptr;

    TmyarrayP arr;
    TarrayII arrI;
    bool exact_err = false;
    std::atomic<int32_t> exact_seconds{0};
    int32_t f5xact_itp = 0;
    double chisqorg = 0;
    double fisherp = 0;
    std::string errmsg;

protected:
    void setbusy(bool busy) override;

private:
    bool readpermutations(int32_t& n) const;
    // The observed (column 1) and expected (column 2) counts of the selection.
    void expectedcolumns(TarrayD& observed, TarrayD& expected) const;
    // The chi-square lines both modes begin with.
    QString chisquaretext(double df, double p, double mc) const;
    QString tabletext(int32_t nperm);
    QString expectedtext(int32_t nperm);
};
