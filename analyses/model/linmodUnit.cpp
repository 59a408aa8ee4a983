#include "analyses/model/linmodUnit.h"

#include <algorithm>
#include <cmath>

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

#include "analyses/model/slopecompare.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphmodel.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphticks.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

using namespace linmod;

namespace {

constexpr TAlphaColor linred = 0xFFFF0000, linblue = 0xFF0000FF, linbrown = 0xFFA52A2A, linblack = 0xFF000000;

QString lf5(double v) { return v == MISSING ? QStringLiteral("Not available") : formatg(v, 5, 2); }

QStringList linstrings(const TStringList& list) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const std::string& s : list)
        out << QString::fromStdString(s);
    return out;
}

// Value i of a column (MISSING beyond its values, also for a text column).
double linvalue(const Tcolumn& c, int i) {
    return i < static_cast<int>(c.vec.size()) ? c.vec[static_cast<size_t>(i)] : MISSING;
}

const char* const methodtitles[] = {"Ordinary Least Squares Regression", "RMA Regression", "MA regression",
                                    "Robust Regression", "Prais-Winsten Regression"};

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
    OLSButton->setChecked(true);
    for (QRadioButton* b : {OLSButton, RMAButton, MAButton, RobustButton, praisButton}) {
        methodlayout->addWidget(b);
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
    for (QCheckBox* c : {zeroCheck, loglogCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!processing)
                compute();
        });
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
    connect(printButton, &QPushButton::clicked, this, [this] {
        if (mainForm)
            mainForm->printform(this);
    });

    TMSFMXProgressBar1 = addprogressbar();
    resize(660, 500);
}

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

QString TlinmodForm::pairname(int k) const {
    if (numreg == 1 && columns->numcolumns == 1)
        return QString::fromStdString(columns->columnlist[0]->name);
    return QString::fromStdString(columns->columnlist[static_cast<size_t>(2 * k - 2)]->name) + QStringLiteral("-") +
           QString::fromStdString(columns->columnlist[static_cast<size_t>(2 * k - 1)]->name);
}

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
    const int pairs = cols->numcolumns == 1 ? 1 : cols->numcolumns / 2;
    for (int k = 1; k <= pairs && cols->numcolumns > 1; ++k)
        if (cols->columnlist[static_cast<size_t>(2 * k - 2)]->nall !=
            cols->columnlist[static_cast<size_t>(2 * k - 1)]->nall) {
            showerror(QStringLiteral("x-y columns must have equal numbers of values"));
            return;
        }
    columns = std::move(cols);
    numreg = pairs;
    for (QComboBox* c : {pairCombo, pairCombo2, pairCombo3}) {
        const QSignalBlocker block(c);
        c->clear();
        for (int k = 1; k <= numreg; ++k)
            c->addItem(pairname(k));
    }
    const bool several = numreg > 1;
    for (QWidget* w :
         std::initializer_list<QWidget*>{pairCombo, pairCombo2, pairCombo3, pairLabel, pairLabel2, pairLabel3})
        w->setVisible(several);
    for (QWidget* w : std::initializer_list<QWidget*>{slopeCaption, intCaption, slopeLabel, intLabel})
        w->setVisible(!several);
    results.resize(numreg);
    scratch.resize(numreg);
    compute();
    show();
}

Tlinmodhooks TlinmodForm::hooks() {
    Tlinmodhooks h;
    h.message = [](const std::string& text) { showerror(QString::fromStdString(text)); };
    h.beginboot = [this] {
        if (processing)
            return false;
        beginprocessing();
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

int TlinmodForm::completepairs(int k, TarrayD& x, TarrayD& y) const {
    x.assign(1, 0.0);
    y.assign(1, 0.0);
    if (columns->numcolumns == 1) {
        const Tcolumn& c = *columns->columnlist[0];
        for (int i = 1; i <= c.nall; ++i)
            if (linvalue(c, i) != MISSING) {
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
    for (QCheckBox* c : {confidenceCheck, forecastCheck}) {
        const QSignalBlocker block(c);
        if (!ols)
            c->setChecked(false);
        c->setEnabled(ols);
    }
    const Tlinmodsettings settings{m, zeroCheck->isChecked(), loglogCheck->isChecked()};
    fitted = settings;
    const bool loglog = settings.loglog;
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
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
    TMSFMXGrid1->endupdate();
    const Tlinmodhooks h = hooks();
    for (int k = 1; k <= numreg; ++k) {
        TarrayD x, y, wx, wy;
        const int n = completepairs(k, x, y);
        const bool fitted = oneregress(x, y, wx, wy, n, k, settings, results, scratch, h);
        if (numreg == 1) {
            slopeLabel->setText(lf5(results.bvec[1]));
            intLabel->setText(lf5(results.avec[1]));
        }
        if (!fitted)
            continue;
        const double a = results.avec[size_t(k)], b = results.bvec[size_t(k)];
        TMSFMXGrid1->beginupdate();
        for (int i = 1; i <= n; ++i) {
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
        QRadioButton* const buttons[] = {OLSButton, RMAButton, MAButton, RobustButton, praisButton};
        QRadioButton* b = buttons[static_cast<int>(m)];
        const QSignalBlocker block(b);
        b->setChecked(true);
    }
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

void TlinmodForm::fillstats() {
    const int k = pairCombo->currentIndex() + 1;
    if (k < 1 || k > numreg || static_cast<int>(results.fitted.size()) <= k)
        return;
    const auto i = static_cast<size_t>(k);
    const Tlinmethod m = fitted.method;
    QString s = QStringLiteral("<b>") + QString::fromLatin1(methodtitles[static_cast<int>(m)]) + QStringLiteral(": ") +
                pairCombo->itemText(k - 1);
    if (fitted.loglog)
        s += QStringLiteral(", log-log transformed");
    s += QStringLiteral("</b><br><br>");
    if (!results.fitted[i]) {
        stat_HTMLText->setmarkup(s + QStringLiteral("Not available<br>"));
        return;
    }
    const bool robust = m == Tlinmethod::robust, prais = m == Tlinmethod::prais;
    s += QStringLiteral("<b>Slope <i>a</i>:</b><ind x=\"100\">") + lf5(results.bvec[i]);
    if (!robust)
        s += QStringLiteral("<ind x=\"200\"><b>Std. error <i>a</i>:</b><ind x=\"300\">") + lf5(results.sigbvec[i]) +
             QStringLiteral("<br><ind x=\"50\"><b><i>t</i>:</b><ind x=\"100\">") + lf5(results.atvec[i]) +
             QStringLiteral("<ind x=\"200\"><b><i>p</i> (slope):</b><ind x=\"300\">") + lf5(results.apvec[i]);
    s += QStringLiteral("<br><b>Intercept <i>b</i>:</b><ind x=\"100\">") + lf5(results.avec[i]);
    if (!robust)
        s += QStringLiteral("<ind x=\"200\"><b>Std. error <i>b</i>:</b><ind x=\"300\">") + lf5(results.sigavec[i]);
    s += QStringLiteral("<br><br>");
    if (!prais) {
        auto interval = [](double lo, double hi) {
            return lo == MISSING ? QStringLiteral("Not available")
                                 : QStringLiteral("(") + lf5(lo) + QStringLiteral(", ") + lf5(hi) + QStringLiteral(")");
        };
        s += QStringLiteral("<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b><br>") +
             QStringLiteral("<b>Slope <i>a</i>:</b><ind x=\"100\">") + interval(results.blovec[i], results.bhivec[i]) +
             QStringLiteral("<br><b>Intercept <i>b</i>:</b><ind x=\"100\">") +
             interval(results.alovec[i], results.ahivec[i]) + QStringLiteral("<br><br>");
    } else {
        s += QStringLiteral("<b><i>rho</i>:</b><ind x=\"100\">") + lf5(results.rhovec[i]) + QStringLiteral("<br><br>");
    }
    const double r = results.rvec[i];
    s += QStringLiteral("<b>Correlation:</b><br>") + QStringLiteral("<b><i>r</i>:</b><ind x=\"100\">") + lf5(r) +
         QStringLiteral("<br><b><i>r</i><sup>2</sup>:</b><ind x=\"100\">") + lf5(r * r) +
         QStringLiteral("<br><b><i>t</i>:</b><ind x=\"100\">") + lf5(results.tvec[i]) +
         QStringLiteral("<br><b><i>p</i> (uncorr.):</b><ind x=\"100\">") + lf5(results.pvec[i]) +
         QStringLiteral("<br><b>Permutation <i>p</i>:</b><ind x=\"100\">") + lf5(results.ppermutvec[i]) +
         QStringLiteral("<br>");
    stat_HTMLText->setmarkup(s);
}

void TlinmodForm::fillresidualstats() {
    const int k = pairCombo2->currentIndex() + 1;
    if (k < 1 || k > numreg || static_cast<int>(results.fitted.size()) <= k)
        return;
    const auto i = static_cast<size_t>(k);
    res_HTMLText->setmarkup(QStringLiteral("<b>Std. error of estimate:</b><br>") + lf5(results.SEEvec[i]) +
                            QStringLiteral("<br><br><b>Durbin-Watson statistic:</b><br>") + lf5(results.durbinvec[i]) +
                            QStringLiteral("<br><b><i>p</i> (no pos. autocorr.):</b><br>") +
                            lf5(results.durbinpvec[i]) + QStringLiteral("<br><br><b>Breusch-Pagan statistic:</b><br>") +
                            lf5(results.breuschvec[i]) + QStringLiteral("<br><b><i>p</i> (homoskedastic):</b><br>") +
                            lf5(results.breuschpvec[i]) + QStringLiteral("<br>"));
    tabs->update();
}

void TlinmodForm::plotdata(int k, TarrayD& x, TarrayD& y) const {
    const bool loglog = fitted.loglog;
    const bool one = columns->numcolumns == 1;
    const Tcolumn& cy = *columns->columnlist[static_cast<size_t>(one ? 0 : 2 * k - 1)];
    const int nall = cy.nall;
    x.assign(static_cast<size_t>(nall + 1), MISSING);
    y.assign(static_cast<size_t>(nall + 1), MISSING);
    for (int i = 1; i <= nall; ++i) {
        x[static_cast<size_t>(i)] = one ? i : linvalue(*columns->columnlist[static_cast<size_t>(2 * k - 2)], i);
        y[static_cast<size_t>(i)] = linvalue(cy, i);
        if (loglog)
            for (double* v : {&x[static_cast<size_t>(i)], &y[static_cast<size_t>(i)]})
                if (*v != MISSING && *v > 0)
                    *v = std::log10(*v);
    }
}

void TlinmodForm::columnsplot() {
    if (!columns)
        return;
    plotPane->startplot();
    grcontext* grc = plotPane->grc;
    TAlphaColor palette[24];
    defaultcolors(palette);
    const bool loglog = fitted.loglog;
    const QString log = loglog ? QStringLiteral("log10 ") : QString();
    if (numreg == 1) {
        if (columns->numcolumns == 1) {
            grc->xlabeltext = log + QStringLiteral("i");
            grc->ylabeltext = log + QString::fromStdString(columns->columnlist[0]->name);
        } else {
            grc->xlabeltext = log + QString::fromStdString(columns->columnlist[0]->name);
            grc->ylabeltext = log + QString::fromStdString(columns->columnlist[1]->name);
        }
        grc->legend = false;
    } else {
        grc->xlabeltext = log + QStringLiteral("x");
        grc->ylabeltext = log + QStringLiteral("y");
        grc->legend = true;
    }
    grc->legendstringlist = std::make_unique<QStringList>();
    grc->legendcolors.assign(static_cast<size_t>(numreg + 1), 0);
    const QStringList names = linstrings(columns->rownames), symbols = linstrings(columns->rowsymbols);
    const bool ols = fitted.method == Tlinmethod::ols;
    for (int k = 1; k <= numreg; ++k) {
        const auto i = static_cast<size_t>(k);
        const TAlphaColor colour = palette[(k - 1) % 24];
        TarrayD x, y;
        plotdata(k, x, y);
        if (numreg == 1) {
            addsymbolpoints(grc, x, y, 1, symbols, columns->rowcolors, false);
        } else {
            adddots(grc, x, y, colour, false);
            grc->legendstringlist->append(QString::fromStdString(columns->columnlist[size_t(2 * k - 1)]->name));
            grc->legendcolors[i] = colour;
        }
        addlabels(grc, x, y, linblue, names, labelsCheck->isChecked(), false);
        if (static_cast<int>(results.fitted.size()) <= k || !results.fitted[i])
            continue;
        const double a = results.avec[i], b = results.bvec[i];
        const double x1 = results.minxvec[i], x2 = results.maxxvec[i];
        addline(grc, 1, numreg == 1 ? linred : colour, TStrokeDash::Solid, x1, a + b * x1, x2, a + b * x2, -1);
        const bool bands[2] = {ols && confidenceCheck->isChecked(), ols && forecastCheck->isChecked()};
        if (!bands[0] && !bands[1])
            continue;
        const bool zero = fitted.zero;
        const int n = results.n1vec[i];
        const double t = tinv(zero ? n - 1 : n - 2, 0.025);
        const double xm = results.meanxvec[i], ym = results.meanyvec[i], sx = results.sxvec[i];
        const double sxx = results.sxxvec[i], s2 = results.s2vec[i], see = results.SEEvec[i];
        for (int band = 0; band < 2; ++band) {
            if (!bands[band])
                continue;
            TarrayD bx(12, 0.0), lo(12, 0.0), hi(12, 0.0);
            for (int j = 0; j <= 10; ++j) {
                const double xj = x1 + (x2 - x1) * j / 10.0;
                const double centre = zero ? b * xj : (xj - xm) * b + ym;
                double half = 0.0;
                if (band == 1)
                    half = t * std::sqrt(see * see + see * see / n * (1 + (xj - xm) * (xj - xm) / (sxx / n)));
                else if (zero)
                    half = t * std::sqrt(xj * xj / sxx * s2);
                else
                    half = t * std::sqrt(((xj - xm) * (xj - xm) / (sx * sx * (n - 1)) + 1.0 / n) * s2);
                bx[size_t(j + 1)] = xj;
                lo[size_t(j + 1)] = centre - half;
                hi[size_t(j + 1)] = centre + half;
            }
            const TAlphaColor bc = band == 0 ? linblue : linbrown;
            addpolyline(grc, bx, lo, 1, bc, TStrokeDash::Solid, false);
            addpolyline(grc, bx, hi, 1, bc, TStrokeDash::Solid, false);
        }
    }
    autoscale(grc, true, true);
    plotPane->showplot();
}

void TlinmodForm::columnsplot2() {
    if (!columns)
        return;
    residPane->startplot();
    grcontext* grc = residPane->grc;
    const int k = pairCombo3->currentIndex() + 1;
    if (k < 1 || k > numreg) {
        residPane->showplot();
        return;
    }
    const auto i = static_cast<size_t>(k);
    const bool scatter = res_scatRadio->isChecked();
    normalCheck->setEnabled(!scatter);
    kernelCheck->setEnabled(!scatter);
    labelsCheck2->setEnabled(scatter);
    const Tcolumn& ref = *columns->columnlist[static_cast<size_t>(columns->numcolumns == 1 ? 0 : 2 * k - 2)];
    if (scatter) {
        grc->xlabeltext = (fitted.loglog ? QStringLiteral("log10 ") : QString()) + QString::fromStdString(ref.name);
        grc->ylabeltext = QStringLiteral("Residual");
    } else {
        grc->xlabeltext = QStringLiteral("Residual");
        grc->ylabeltext = QStringLiteral("Frequency");
    }
    TarrayD x, y;
    plotdata(k, x, y);
    const bool fitted = static_cast<int>(results.fitted.size()) > k && results.fitted[i];
    TarrayD resid(x.size(), MISSING);
    int present = 0;
    for (size_t j = 1; j < x.size(); ++j)
        if (fitted && x[j] != MISSING && y[j] != MISSING) {
            resid[j] = y[j] - (results.bvec[i] * x[j] + results.avec[i]);
            ++present;
        }
    if (present > 0) {
        TarrayD values(1, 0.0);
        for (size_t j = 1; j < resid.size(); ++j)
            if (resid[j] != MISSING)
                values.push_back(resid[j]);
        numbins = optimalbins(values);
        startbin = *std::min_element(values.begin() + 1, values.end());
        endbin = *std::max_element(values.begin() + 1, values.end());
    }
    if (scatter) {
        addsymbolpoints(grc, x, resid, 1, linstrings(columns->rowsymbols), columns->rowcolors, false);
        addlabels(grc, x, resid, linblue, linstrings(columns->rownames), labelsCheck2->isChecked(), false);
    } else if (present > 0 && startbin < endbin) {
        addhistogram(grc, resid, 0, 1, 0, numbins, startbin, endbin, normalCheck->isChecked(), kernelCheck->isChecked(),
                     false, false, false);
    }
    autoscale(grc, true, true);
    addline(grc, 1, linblack, TStrokeDash::Solid, grc->xscalestart, 0.0, grc->xscaleend, 0.0, -1);
    residPane->showplot();
}

void TlinmodForm::comparetext() {
    std::vector<Tslopepair> pairs;
    for (int k = 1; k <= numreg; ++k) {
        const auto i = static_cast<size_t>(k);
        if (!results.fitted[i])
            continue;
        Tslopepair s;
        s.n = scratch.n[i];
        s.vx = scratch.s2xi[i];
        s.vy = scratch.s2yi[i];
        s.c = scratch.sxyi[i];
        s.sumx = scratch.sumx[i];
        s.sumy = scratch.sumy[i];
        s.sumxx = scratch.sumxx[i];
        s.sumyy = scratch.sumyy[i];
        s.sumxy = scratch.sumxy[i];
        pairs.push_back(s);
    }
    const Tslopecomparison c = compareslopes(fitted.method, fitted.zero, numreg, pairs);
    QString s;
    switch (c.kind) {
    case Tslopekind::onlyone:
        s = QStringLiteral("Only one x-y pair given");
        break;
    case Tslopekind::olszero:
        s = QStringLiteral("Comparison of slopes not implemented for OLS with zero intercept");
        break;
    case Tslopekind::robust:
        s = QStringLiteral("Comparison of slopes not implemented for robust regression");
        break;
    case Tslopekind::prais:
        s = QStringLiteral("Comparison of slopes not implemented for Prais-Winsten regression");
        break;
    case Tslopekind::unavailable:
        s = QStringLiteral("Not available");
        break;
    case Tslopekind::common:
        s = QStringLiteral("<b>Common slope, initial estimate:</b> ") + lf5(c.b0) + QStringLiteral("<br>");
        if (!c.converged)
            s += QStringLiteral("Iteration did not converge; using initial estimate<br>");
        else
            s += QStringLiteral("<b>Common slope, max likelihood:</b> ") + lf5(c.b) + QStringLiteral("<br>");
        s += QStringLiteral("<b>chi<sup>2</sup>:</b> ") + lf5(c.chi2) + QStringLiteral("<br><b>p(same slope):</b> ") +
             lf5(c.p) + QStringLiteral("<br>");
        break;
    case Tslopekind::ftest:
        s = QStringLiteral("<b><i>F</i></sup>:</b> ") + lf5(c.F) + QStringLiteral("<br><b>p(same slope):</b> ") +
            lf5(c.p) + QStringLiteral("<br>");
        break;
    }
    compare_HTMLText->setmarkup(s);
    tabs->update();
}
