/*
 * Drives the linear-fit window: it builds the tabs, takes the selected columns and turns them into
 * x-y pairs, has the linmod functions fit each pair and spreads the results over the panes. A run
 * goes from execute, which checks the selection and sizes the result arrays, to compute, which
 * fits every pair, fills the residual grid and then refreshes texts and plots. The fits report
 * back through the hooks, and their bootstrap lets window events run in the middle of compute. The
 * processing flag therefore guards execute, compute and the option handlers against being entered
 * again. Pairs count from 1, while the column list and combo boxes count from 0.
 */
#include "analyses/model/linmodUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/model/linmodinternal.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

using namespace linmod;

namespace {

QCheckBox* lincheck(const QString& caption, QWidget* parent, QVBoxLayout* layout) {
    auto* c = new QCheckBox(caption, parent);
    layout->addWidget(c);
    return c;
}

} // namespace

TlinmodForm::TlinmodForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Linear fit"), QStringLiteral("linearmod_bi.htm")) {
    tabs = new QTabWidget(this);
    settabs(tabs);

    // Plot: the graph and the panel of the method and its options.
    auto* plotpage = new QWidget(tabs);
    auto* plotrow = new QHBoxLayout(plotpage);
    plotPane = addgraphpane(plotrow);
    auto* panel = new QVBoxLayout;
    plotrow->addLayout(panel);
    auto* methodbox = new QGroupBox(QStringLiteral("Method"), plotpage);
    auto* methodlayout = new QVBoxLayout(methodbox);
    OLSButton = new QRadioButton(QStringLiteral("Ordinary LS"), methodbox);
    RMAButton = new QRadioButton(QStringLiteral("RMA"), methodbox);
    MAButton = new QRadioButton(QStringLiteral("MA"), methodbox);
    RobustButton = new QRadioButton(QStringLiteral("Robust"), methodbox);
    praisButton = new QRadioButton(QStringLiteral("Prais-Winsten"), methodbox);
    // Checked before the toggled handlers are connected, so building the window starts no fit.
    OLSButton->setChecked(true);
    for (QRadioButton* b : {OLSButton, RMAButton, MAButton, RobustButton, praisButton}) {
        methodlayout->addWidget(b);
        // Switching radio buttons emits toggled twice, once for the button going off and once for
        // the one coming on. Testing on keeps it to one fit per switch, and testing processing
        // keeps a click during the bootstrap from starting a second fit inside the first.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !processing)
                compute();
        });
    }
    panel->addWidget(methodbox);
    zeroCheck = lincheck(QStringLiteral("Zero intercept"), plotpage, panel);
    loglogCheck = lincheck(QStringLiteral("Log-log"), plotpage, panel);
    confidenceCheck = lincheck(QStringLiteral("95% regression"), plotpage, panel);
    forecastCheck = lincheck(QStringLiteral("95% forecast"), plotpage, panel);
    labelsCheck = lincheck(QStringLiteral("Labels"), plotpage, panel);
    // These two options change the fitted line itself, so a toggle refits every pair.
    for (QCheckBox* c : {zeroCheck, loglogCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!processing)
                compute();
        });
    // Bands and labels only change what is drawn from results already held, so a toggle redraws
    // the plot without a new fit or bootstrap.
    for (QCheckBox* c : {confidenceCheck, forecastCheck, labelsCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!processing)
                columnsplot();
        });
    auto* values = new QGridLayout;
    slopeCaption = new QLabel(QStringLiteral("Slope:"), plotpage);
    intCaption = new QLabel(QStringLiteral("Intercept:"), plotpage);
    slopeLabel = new QLabel(plotpage);
    intLabel = new QLabel(plotpage);
    values->addWidget(slopeCaption, 0, 0);
    values->addWidget(slopeLabel, 0, 1);
    values->addWidget(intCaption, 1, 0);
    values->addWidget(intLabel, 1, 1);
    panel->addLayout(values);
    panel->addStretch(1);
    tabs->addTab(plotpage, QStringLiteral("Plot"));

    // Builds the row with the pair selector for one page. The label and combo arrive as references
    // to the member pointers, so each call sets the members that execute later fills, shows or
    // hides.
    auto pairrow = [](QWidget* page, QBoxLayout* layout, QLabel*& label, QComboBox*& combo) {
        auto* row = new QHBoxLayout;
        label = new QLabel(QStringLiteral("x-y pair:"), page);
        combo = new QComboBox(page);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        row->addWidget(label);
        row->addWidget(combo, 1);
        layout->addLayout(row);
    };

    // Statistics.
    auto* statpage = new QWidget(tabs);
    auto* statlayout = new QVBoxLayout(statpage);
    pairrow(statpage, statlayout, pairLabel, pairCombo);
    stat_HTMLText = new TresultText(statpage);
    statlayout->addWidget(stat_HTMLText, 1);
    tabs->addTab(statpage, QStringLiteral("Statistics"));
    // Runs when the user picks another pair. Where the code itself changes the combo it blocks the
    // signals and refreshes the panes separately.
    connect(pairCombo, &QComboBox::currentIndexChanged, this, [this] { fillstats(); });

    // Residuals: the grid and the diagnostics of one pair.
    auto* respage = new QWidget(tabs);
    auto* resrow = new QHBoxLayout(respage);
    TMSFMXGrid1 = new TresultGrid(respage);
    TMSFMXGrid1->setfixed(0, 1);
    resrow->addWidget(TMSFMXGrid1, 1);
    auto* respanel = new QVBoxLayout;
    pairrow(respage, respanel, pairLabel2, pairCombo2);
    res_HTMLText = new TresultText(respage);
    res_HTMLText->setFixedWidth(180);
    respanel->addWidget(res_HTMLText, 1);
    resrow->addLayout(respanel);
    tabs->addTab(respage, QStringLiteral("Residuals"));
    connect(pairCombo2, &QComboBox::currentIndexChanged, this, [this] { fillresidualstats(); });

    // Plot residuals.
    auto* residpage = new QWidget(tabs);
    auto* residrow = new QHBoxLayout(residpage);
    residPane = addgraphpane(residrow);
    auto* residpanel = new QVBoxLayout;
    residrow->addLayout(residpanel);
    pairrow(residpage, residpanel, pairLabel3, pairCombo3);
    auto* typebox = new QGroupBox(QStringLiteral("Plot type"), residpage);
    auto* typelayout = new QVBoxLayout(typebox);
    res_scatRadio = new QRadioButton(QStringLiteral("Scatter plot"), typebox);
    res_histRadio = new QRadioButton(QStringLiteral("Histogram"), typebox);
    res_scatRadio->setChecked(true);
    typelayout->addWidget(res_scatRadio);
    typelayout->addWidget(res_histRadio);
    residpanel->addWidget(typebox);
    normalCheck = lincheck(QStringLiteral("Fit normal"), residpage, residpanel);
    kernelCheck = lincheck(QStringLiteral("Kernel density"), residpage, residpanel);
    labelsCheck2 = lincheck(QStringLiteral("Labels"), residpage, residpanel);
    residpanel->addStretch(1);
    tabs->addTab(residpage, QStringLiteral("Plot residuals"));
    connect(pairCombo3, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(); });
    for (QRadioButton* b : {res_scatRadio, res_histRadio})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                columnsplot2();
        });
    for (QCheckBox* c : {normalCheck, kernelCheck, labelsCheck2})
        connect(c, &QCheckBox::toggled, this, [this] { columnsplot2(); });

    // Compare regressions.
    compare_HTMLText = new TresultText(tabs);
    tabs->addTab(compare_HTMLText, QStringLiteral("Compare regressions"));

    // Print takes the whole window, whatever the tab.
    disconnect(printButton, nullptr, this, nullptr);
    // This connect has to follow the disconnect, which drops every connection from the button to
    // this form and would remove the new one too.
    connect(printButton, &QPushButton::clicked, this, [this] {
        if (mainForm)
            mainForm->printform(this);
    });

    TMSFMXProgressBar1 = addprogressbar();
    resize(660, 500);
}

// Reads the method from the radio buttons, with least squares as the result when none of the other
// four is checked. During a bootstrap the buttons may already differ from the running fit, so code
// that shows results reads the member fitted instead.
Tlinmethod TlinmodForm::method() const {
    if (RMAButton->isChecked())
        return Tlinmethod::rma;
    if (MAButton->isChecked())
        return Tlinmethod::ma;
    if (RobustButton->isChecked())
        return Tlinmethod::robust;
    if (praisButton->isChecked())
        return Tlinmethod::prais;
    return Tlinmethod::ols;
}

// Pair k owns the zero-based columns 2k - 2 (x) and 2k - 1 (y). With columns A, B, C and D, pair 2
// reads entries 2 and 3 and is named "C-D". A lone column gives just its own name, as its x is the
// row position.
QString TlinmodForm::pairname(int k) const {
    if (numreg == 1 && columns->numcolumns == 1)
        return QString::fromStdString(columns->columnlist[0]->name);
    return QString::fromStdString(columns->columnlist[static_cast<size_t>(2 * k - 2)]->name) + QStringLiteral("-") +
           QString::fromStdString(columns->columnlist[static_cast<size_t>(2 * k - 1)]->name);
}

// Checks the selection in the local cols and replaces columns only once every test has passed, so
// a refused selection leaves the earlier data and results in place. The processing test matters
// because the bootstrap lets events run: a new selection taken then would swap the columns while
// compute is still looping over them.
void TlinmodForm::execute() {
    if (processing)
        return;
    TcolumnsP cols;
    if (!readcolumns(cols, false))
        return;
    if (cols->numcolumns == 0) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    if (cols->numcolumns > 1 && cols->numcolumns % 2 == 1) {
        showerror(QStringLiteral("Need either one or an even number of columns"));
        return;
    }
    // One column makes one pair with the row position as x; otherwise each two neighbouring
    // columns make a pair, so 6 columns give 3 pairs.
    const int pairs = cols->numcolumns == 1 ? 1 : cols->numcolumns / 2;
    // completepairs walks both columns of a pair by the x column's count, which relies on this
    // equality. A lone column has no partner and skips the loop.
    for (int k = 1; k <= pairs && cols->numcolumns > 1; ++k)
        if (cols->columnlist[static_cast<size_t>(2 * k - 2)]->nall !=
            cols->columnlist[static_cast<size_t>(2 * k - 1)]->nall) {
            showerror(QStringLiteral("x-y columns must have equal numbers of values"));
            return;
        }
    columns = std::move(cols);
    numreg = pairs;
    for (QComboBox* c : {pairCombo, pairCombo2, pairCombo3}) {
        // Clearing a combo and adding its first item both change the current index. Unblocked,
        // that would refresh the panes for the new pairs while results still has the size and
        // content of the old ones.
        const QSignalBlocker block(c);
        c->clear();
        for (int k = 1; k <= numreg; ++k)
            c->addItem(pairname(k));
    }
    // With a single pair there is nothing to select, so the combos give way to the slope and
    // intercept shown beside the plot; with several pairs it is the other way round.
    const bool several = numreg > 1;
    for (QWidget* w :
         std::initializer_list<QWidget*>{pairCombo, pairCombo2, pairCombo3, pairLabel, pairLabel2, pairLabel3})
        w->setVisible(several);
    for (QWidget* w : std::initializer_list<QWidget*>{slopeCaption, intCaption, slopeLabel, intLabel})
        w->setVisible(!several);
    // compute writes results and moments at index 1..numreg, so both structures must have their
    // new size before it runs.
    results.resize(numreg);
    scratch.resize(numreg);
    compute();
    show();
}

// Builds the callbacks through which a fit reaches the window. The bootstrap calls beginboot
// first, then progress, then endboot, which undoes what beginboot changed. They capture this and
// are used only while compute is running.
Tlinmodhooks TlinmodForm::hooks() {
    Tlinmodhooks h;
    h.message = [](const std::string& text) { showerror(QString::fromStdString(text)); };
    h.beginboot = [this] {
        if (processing)
            return false;
        beginprocessing();
        // The other method buttons stay enabled, but a click on them fits nothing because their
        // handler tests processing.
        for (QWidget* w : std::initializer_list<QWidget*>{RMAButton, zeroCheck, loglogCheck})
            w->setEnabled(false);
        TMSFMXProgressBar1->setValue(0);
        TMSFMXProgressBar1->show();
        QApplication::processEvents();
        return true;
    };
    h.progress = [this](int percent) {
        TMSFMXProgressBar1->setValue(percent);
        QApplication::processEvents();
    };
    h.endboot = [this] {
        for (QWidget* w : std::initializer_list<QWidget*>{RMAButton, zeroCheck, loglogCheck})
            w->setEnabled(true);
        TMSFMXProgressBar1->hide();
        endprocessing();
    };
    return h;
}

// Keeps only rows where both values are present and packs them without gaps, so index i here is
// the i-th complete pair and not row i. For x = 1, MISSING, 3 and y = 4, 5, 6 it yields (1, 4) and
// (3, 6) and returns 2. Element 0 is a placeholder, hence the size minus 1.
int TlinmodForm::completepairs(int k, TarrayD& x, TarrayD& y) const {
    x.assign(1, 0.0);
    y.assign(1, 0.0);
    if (columns->numcolumns == 1) {
        const Tcolumn& c = *columns->columnlist[0];
        for (int i = 1; i <= c.nall; ++i)
            if (linvalue(c, i) != MISSING) {
                // x stays the original row position even after a gap: the values 5, MISSING, 7
                // become (1, 5) and (3, 7).
                x.push_back(i);
                y.push_back(linvalue(c, i));
            }
    } else {
        const Tcolumn& cx = *columns->columnlist[static_cast<size_t>(2 * k - 2)];
        const Tcolumn& cy = *columns->columnlist[static_cast<size_t>(2 * k - 1)];
        for (int i = 1; i <= cx.nall; ++i)
            if (linvalue(cx, i) != MISSING && linvalue(cy, i) != MISSING) {
                x.push_back(linvalue(cx, i));
                y.push_back(linvalue(cy, i));
            }
    }
    return static_cast<int>(x.size()) - 1;
}

void TlinmodForm::compute() {
    if (!columns || processing)
        return;
    const Tlinmethod m = method();
    const bool ols = m == Tlinmethod::ols;
    // The bands are offered for least squares only. Signals are blocked because unchecking a box
    // would call columnsplot while results still holds the previous fit.
    for (QCheckBox* c : {confidenceCheck, forecastCheck}) {
        const QSignalBlocker block(c);
        if (!ols)
            c->setChecked(false);
        c->setEnabled(ols);
    }
    const Tlinmodsettings settings{m, zeroCheck->isChecked(), loglogCheck->isChecked()};
    // The plots read this copy rather than the controls, so they match the line in results even if
    // a button is clicked while the fit runs.
    fitted = settings;
    const bool loglog = settings.loglog;
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    // Each pair takes four grid columns, 4k - 4 to 4k - 1, for x, y, fitted value and residual;
    // pair 2 uses columns 4 to 7. Row 0 holds the headings, hence the extra row.
    TMSFMXGrid1->setcolcount(4 * numreg);
    TMSFMXGrid1->setrowcount(columns->numrows + 1);
    if (columns->numcolumns == 1) {
        const QStringList heads = loglog ? QStringList{"log10 x", "log10 y", "Regr. y", "Residual"}
                                         : QStringList{"x", "y", "Regr. y", "Residual"};
        for (int j = 0; j < 4; ++j)
            TMSFMXGrid1->setcell(j, 0, heads[j]);
    } else {
        const QString prefix = loglog ? QStringLiteral("log10 ") : QString();
        for (int k = 1; k <= numreg; ++k) {
            TMSFMXGrid1->setcell(4 * k - 4, 0,
                                 prefix + QString::fromStdString(columns->columnlist[size_t(2 * k - 2)]->name));
            TMSFMXGrid1->setcell(4 * k - 3, 0,
                                 prefix + QString::fromStdString(columns->columnlist[size_t(2 * k - 1)]->name));
            TMSFMXGrid1->setcell(4 * k - 2, 0, QStringLiteral("Regress."));
            TMSFMXGrid1->setcell(4 * k - 1, 0, QStringLiteral("Residual"));
        }
    }
    // The update is closed before the fits start, since their bootstrap lets pending events run.
    TMSFMXGrid1->endupdate();
    const Tlinmodhooks h = hooks();
    for (int k = 1; k <= numreg; ++k) {
        TarrayD x, y, wx, wy;
        const int n = completepairs(k, x, y);
        // This local bool hides the member of the same name inside the loop and tells whether pair
        // k got a line. A refused pair keeps its headings over empty cells, and the loop goes on
        // with the next pair.
        const bool fitted = oneregress(x, y, wx, wy, n, k, settings, results, scratch, h);
        if (numreg == 1) {
            // Set even when the fit failed: the values are then MISSING and the labels read "Not
            // available" instead of keeping the last line's numbers.
            slopeLabel->setText(lf5(results.bvec[1]));
            intLabel->setText(lf5(results.avec[1]));
        }
        if (!fitted)
            continue;
        const double a = results.avec[size_t(k)], b = results.bvec[size_t(k)];
        TMSFMXGrid1->beginupdate();
        for (int i = 1; i <= n; ++i) {
            // wx and wy are the working values, so with Log-log the fit and residual are in log10
            // units. With a = 1, b = 2, x = 3 and y = 8 the fitted value is 7 and the residual 1.
            const double xi = wx[size_t(i)], yi = wy[size_t(i)], fit = a + b * xi;
            TMSFMXGrid1->setcell(4 * k - 4, i, formatg(xi, 5, 2));
            TMSFMXGrid1->setcell(4 * k - 3, i, formatg(yi, 5, 2));
            TMSFMXGrid1->setcell(4 * k - 2, i, formatg(fit, 5, 2));
            TMSFMXGrid1->setcell(4 * k - 1, i, formatg(yi - fit, 5, 2));
        }
        TMSFMXGrid1->endupdate();
    }
    // A method chosen while a bootstrap ran started nothing: the buttons show the method fitted.
    {
        // Indexed by the enum value, so the order must stay that of Tlinmethod.
        QRadioButton* const buttons[] = {OLSButton, RMAButton, MAButton, RobustButton, praisButton};
        QRadioButton* b = buttons[static_cast<int>(m)];
        // Without the block, checking b would emit toggled and start another fit. The button that
        // goes off still emits, but its handler ignores the off state.
        const QSignalBlocker block(b);
        b->setChecked(true);
    }
    // All selectors return to the first pair silently; the calls below then fill each pane once,
    // after every pair has its results.
    for (QComboBox* c : {pairCombo, pairCombo2, pairCombo3}) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(0);
    }
    fillstats();
    fillresidualstats();
    columnsplot();
    columnsplot2();
    comparetext();
}
