// What the diversity windows share: the progress bar and busy protocol of their resampling runs,
// and the number format of their tables and texts.
#pragma once

#include <initializer_list>
#include <vector>

#include "app/analysisform.h"

class QComboBox;
class QProgressBar;
class QTabWidget;
class TresultGrid;

class TdivForm : public TanalysisForm {
    Q_OBJECT
public:
    TdivForm(QWidget* owner, const QString& caption, const QString& helppage);

    // The bar in the button panel, hidden until a run shows it.
    QProgressBar* TMSFMXProgressBar1 = nullptr;

protected:
    // The controls a run disables (Close is always among them).
    void setbusycontrols(std::initializer_list<QWidget*> controls);
    // The busy protocol: the controls disabled, the bar shown at 0, processing set; progress sets
    // the bar and lets pending events run; endbusy undoes the rest.
    void beginbusy();
    void progress(int percent);
    void endbusy();

private:
    std::vector<QWidget*> busycontrols;
};

// A number in the general format with the given significant digits; an undefined value (not a
// number or infinite) is "NA".
QString divformat(double v, int digits);

// The "Numbers" page of the rarefaction windows: the combo gridCombo ("One-sigma", "Two-sigma",
// "None") over a result grid, added to tabs; returns the grid.
TresultGrid* divsigmapage(QTabWidget* tabs, QComboBox*& gridCombo);
