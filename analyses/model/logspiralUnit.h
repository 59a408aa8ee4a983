// The window "Logarithmic spiral fit": a logarithmic or Archimedean spiral fitted to points given in
// spiral order, drawn with its centre, and its parameters in a result text.
#pragma once

#include "analyses/model/logspiral.h"
#include "app/analysisform.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class TresultText;

class TlogspiralForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TlogspiralForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void setlabels();

    TmyarrayP arr;
    int N = 0;
    TarrayD vecx, vecy;
    QStringList names, symbols; // of the complete rows
    TarrayCol colours;
    Tspiralfit fit; // xfit, yfit, afit, bfit, rms, th_min, th_max, spirtype
    bool computed = false;

    QRadioButton *logRadioButton = nullptr, *archimedesRadioButton = nullptr;
    QCheckBox *extraCheck = nullptr, *labelsCheck = nullptr;
    QLabel* wLabel = nullptr;
    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultText* stat_HTMLText = nullptr;
};
