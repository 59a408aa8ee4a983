// The window "Linear fit": straight lines through one column against its row position or through
// x-y pairs of columns, by ordinary least squares, reduced or major axis, least trimmed squares or
// Prais-Winsten regression, with the Statistics text, the grid of fitted values and residuals with
// their diagnostics, the plot with 95 % bands, the residual plot, and the comparison of slopes.
#pragma once

#include <QString>
#include <QStringList>

#include "analyses/model/linmod.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class TgraphPane;
class TresultGrid;
class TresultText;

class TlinmodForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TlinmodForm(QWidget* owner);

    // Takes the selected columns, fits them and shows the window.
    void execute();
    // Fits every pair and fills every pane (nothing while a bootstrap runs).
    void compute();
    void fillstats();
    void fillresidualstats();
    void columnsplot();
    void columnsplot2();

    TcolumnsP columns;
    int numreg = 0;
    linmod::Tlinmodresults results;
    linmod::Tlinscratch scratch;
    linmod::Tlinmodsettings fitted; // the method and options of the results
    int numbins = 0;
    double startbin = 0, endbin = 0;

    QTabWidget* tabs = nullptr;
    TgraphPane* plotPane = nullptr;  // graph grc of the Plot tab
    TgraphPane* residPane = nullptr; // graph grc2 of the Plot residuals tab
    QRadioButton *OLSButton = nullptr, *RMAButton = nullptr, *MAButton = nullptr, *RobustButton = nullptr,
                 *praisButton = nullptr;
    QCheckBox *zeroCheck = nullptr, *loglogCheck = nullptr, *confidenceCheck = nullptr, *forecastCheck = nullptr,
              *labelsCheck = nullptr;
    QLabel *slopeCaption = nullptr, *intCaption = nullptr, *slopeLabel = nullptr, *intLabel = nullptr;
    QComboBox *pairCombo = nullptr, *pairCombo2 = nullptr, *pairCombo3 = nullptr;
    QLabel *pairLabel = nullptr, *pairLabel2 = nullptr, *pairLabel3 = nullptr;
    QRadioButton *res_scatRadio = nullptr, *res_histRadio = nullptr;
    QCheckBox *normalCheck = nullptr, *kernelCheck = nullptr, *labelsCheck2 = nullptr;
    TresultText *stat_HTMLText = nullptr, *res_HTMLText = nullptr, *compare_HTMLText = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;

private:
    linmod::Tlinmethod method() const;
    linmod::Tlinmodhooks hooks();
    // The complete pairs of pair k (row order) into x, y; returns their number.
    int completepairs(int k, TarrayD& x, TarrayD& y) const;
    // The plot data of pair k over every position 1..nall (missing values kept), log-transformed
    // where Log-log asks for it.
    void plotdata(int k, TarrayD& x, TarrayD& y) const;
    void comparetext();
    QString pairname(int k) const;
};
