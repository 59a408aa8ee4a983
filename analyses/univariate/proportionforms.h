// The windows on 2 x 2 tables and proportions: "Mantel-Cochran-Haenszel test" (a series of 2 x 2
// tables stacked in two columns), "Risk/odds" (one 2 x 2 table), "Single proportion" (three typed
// values) and "Multiple proportion CIs" (percentages with their sample sizes, table and plot).
#pragma once

#include "app/analysisform.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TgraphPane;
class TresultGrid;
class TresultText;

class TmantelcochranForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmantelcochranForm(QWidget* owner);
    void execute();
    TresultText* TMSFMXHTMLText1 = nullptr;
};

class TriskoddsForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TriskoddsForm(QWidget* owner);
    void execute();
    TresultText* TMSFMXHTMLText1 = nullptr;
};

class TproportionForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TproportionForm(QWidget* owner);
    void execute();
    void tcomputeButtonClick();
    TresultText* p_HTMLText = nullptr;
    QLineEdit* obsEdit = nullptr;
    QLineEdit* nEdit = nullptr;
    QLineEdit* hypEdit = nullptr;
    QPushButton* tcomputeButton = nullptr;
};

class TmultiplepropForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmultiplepropForm(QWidget* owner);
    void execute();
    // Builds and draws the graph from the vectors.
    void columnsplot();

    QTabWidget* TabControl1 = nullptr;
    QCheckBox* confidenceCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    QCheckBox* fenceCheck = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TmyarrayP arr;
    int32_t M = 0, N = 0;
    TarrayD propvec, lovec, hivec;
    TarrayI nvec;
};
