// The window "LOESS smoothing": robust locally weighted regression of y on x, drawn and listed,
// with an optional bootstrap band.
#pragma once

#include "app/analysisform.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TresultGrid;

class TloessForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TloessForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void fillgrid();

    TmyarrayP arr;
    int N = 0;
    TarrayD vec1org, vec2org; // all rows, MISSING included
    int nomiss = 0;
    TarrayD vec1, vec2, orgpos; // the complete rows sorted by x, with their row numbers
    double smoothfact = 0.2;
    TarrayD ys, res, bootlo, boothi;
    bool haveband = false; // bootlo and boothi belong to the current fit
    QString xname, yname;
    QStringList names, symbols; // of all N rows
    TarrayCol colours;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QLineEdit* smoothEdit = nullptr;
    QPushButton* computeButton = nullptr;
    QCheckBox *bootCheck = nullptr, *labelsCheck = nullptr, *pointsCheck = nullptr, *flipCheck = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;
};
