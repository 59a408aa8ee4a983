// The window "Individual rarefaction": rarefaction curves of every selected sample (taxa in rows,
// samples in columns) for richness with standard errors, Shannon exp(H), Simpson 1/D and Shannon H,
// as a plot and as a table.
#pragma once

#include "analyses/diversity/rarefact.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class TresultGrid;

class TrarefactForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TrarefactForm(QWidget* owner);

    // Takes the selected block, computes and shows the window; fewer than three rows are refused.
    void execute();
    void compute();
    void columnsplot();
    void fillgrid();

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* sampleCombo = nullptr;
    QComboBox* indexCombo = nullptr;
    QComboBox* confCombo = nullptr;
    QCheckBox* oneNCheck = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* gridCombo = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TmyarrayP arr;
    int M = 0, countsn = 0;
    Trarefaction rf;
    bool computed = false;

private:
    // The value of the chosen index at point k of sample s.
    double value(size_t k, size_t s) const;
    // The standard deviation chosen in confCombo (0 with "None").
    double sd(size_t k, size_t s) const;
};
