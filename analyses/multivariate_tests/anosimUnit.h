// The window "One-way ANOSIM": R of the ranked distances between groups with its permutation p,
// the pairwise tests and a box plot of the ranked distances within and between groups.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;
class TgraphPane;

class TanosimForm : public TdistpermForm {
    Q_OBJECT
public:
    explicit TanosimForm(QWidget* owner);

    // Takes and checks the selection, shows the window and computes; nothing while a run is busy.
    void execute();
    // The overall test, the pairwise tests, the pair grid and the box plot.
    void compute();
    void fillstringgrid();
    void columnsplot();

    QWidget* TabItemPlot = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox* outlierCheck = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* roundingRadio = nullptr;
    QRadioButton* interpRadio = nullptr;

    int ng = 0;
    TarrayDD cmat;    // distances with their ranks below the diagonal
    TarrayI grouporg; // the rows' groups as fetched
    distperm::Tpairresults pairs;
};
