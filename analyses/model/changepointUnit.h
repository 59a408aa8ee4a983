// The window "Change-point model": where the means of the selected columns shift, from the
// change-point sampler run on Compute: the frequency of a change at each row, the average model of
// one column, the trace of the log likelihood and the table of the average model.
#pragma once

#include "analyses/model/changepoint.h"
#include "app/analysisform.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TresultGrid;

class TchangepointForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TchangepointForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void filltable();

    TmyarrayP arr; // the selection with its missing values filled
    Tchangepointresult result;
    bool computed = false;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QLineEdit *chpmaxEdit = nullptr, *NsimEdit = nullptr;
    QPushButton* computeButton = nullptr;
    QLabel* nLabel = nullptr;
    QRadioButton *cpRadio = nullptr, *modelRadio = nullptr, *historyRadio = nullptr;
    QComboBox* varComboBox = nullptr;
    QCheckBox* flipCheck = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;
};
