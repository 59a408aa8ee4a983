// The window "Ranking-scaling": takes the selected block (rows are wells, columns events, cells the
// depths, 0 where an event is absent), ranks and scales the events when Compute is pressed, and
// shows the ranked and the scaled optimum sequence as two tables and four plots.
#pragma once

#include "analyses/stratigraphy/rasc.h"
#include "app/analysisform.h"
#include "numlib/records.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TgraphPane;
class TresultGrid;

class TrankingForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TrankingForm(QWidget* owner);

    // Takes the selection and shows the window; nothing is computed until Compute.
    void execute();
    // Compute: reads the parameters, ranks, scales, fills the tables and draws the plots.
    void goButtonClick();
    void fillranking();
    void fillscaling();
    // The plots; each does nothing before the first run.
    void plotevdistrib();
    void plotscatter();
    void plotdendro();
    void plotvariance();

    QLineEdit* TMSFMXEdit1 = nullptr; // well threshold
    QLineEdit* TMSFMXEdit2 = nullptr; // tolerance
    QLineEdit* TMSFMXEdit3 = nullptr; // pair threshold
    QLineEdit* TMSFMXEdit4 = nullptr; // scaling threshold
    QPushButton* goButton = nullptr;
    QLabel* Label8 = nullptr;  // ranking iterations
    QLabel* Label6 = nullptr;  // scaling iterations
    QLabel* Label10 = nullptr; // number of cycles
    TresultGrid* rankingGrid = nullptr;
    TresultGrid* scalingGrid = nullptr;
    TgraphPane* pane1 = nullptr;
    TgraphPane* pane2 = nullptr;
    TgraphPane* pane3 = nullptr;
    TgraphPane* pane4 = nullptr;
    QSpinBox* wellSpin = nullptr;
    QLabel* wellLabel = nullptr;
    QCheckBox* rankdepthCheck = nullptr;
    QCheckBox* scaledoptseqCheck = nullptr;
    QCheckBox* LOCCheck = nullptr;
    QCheckBox* labelCheck = nullptr;
    QSpinBox* varianceSpin = nullptr;
    QLabel* eventLabel = nullptr;
    QCheckBox* rankdepthvarCheck = nullptr;
    QCheckBox* scaledoptseqvarCheck = nullptr;

    TmyarrayP arr;
    int M = 0, N = 0;
    bool computed = false;
    rasc::Trasc result;

private:
    void settableheaders();
};
