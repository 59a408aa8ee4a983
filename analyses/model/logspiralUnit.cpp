/*
 * Fits a spiral to two selected columns and shows it as a plot and as a list of numbers. Reading a
 * selection copies its complete rows into vectors used from index 1, then the fit, the drawing and
 * the texts follow in that order, since the last two read the stored fit. Switching the spiral
 * type repeats these three steps on the stored points. The two check boxes redraw from the fit
 * already held.
 */
#include "analyses/model/logspiralUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphsymbols.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TlogspiralForm::TlogspiralForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Logarithmic spiral fit"), QStringLiteral("logspiral.htm")) {
    TabControl1 = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    auto* box = new QGroupBox(QStringLiteral("Spiral type"), this);
    auto* boxlayout = new QVBoxLayout(box);
    logRadioButton = new QRadioButton(QStringLiteral("Logarithmic"), box);
    archimedesRadioButton = new QRadioButton(QStringLiteral("Archimedes"), box);
    logRadioButton->setChecked(true);
    boxlayout->addWidget(logRadioButton);
    boxlayout->addWidget(archimedesRadioButton);
    side->addWidget(box);
    extraCheck = new QCheckBox(QStringLiteral("Extrapolate inwards"), this);
    labelsCheck = new QCheckBox(QStringLiteral("Labels"), this);
    side->addWidget(extraCheck);
    side->addWidget(labelsCheck);
    auto* wrow = new QHBoxLayout;
    wrow->addWidget(new QLabel(QStringLiteral("W:"), this));
    wLabel = new QLabel(this);
    wLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    wrow->addWidget(wLabel, 1);
    side->addLayout(wrow);
    stat_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(stat_HTMLText, QStringLiteral("Numbers"));
    settabs(TabControl1);
    for (QRadioButton* b : {logRadioButton, archimedesRadioButton})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // Switching the type makes both buttons emit toggled, one of them with on false.
            // Returning there keeps it to one fit per switch, and the test of N covers a switch
            // before points are loaded.
            if (!on || N == 0)
                return;
            compute();
            columnsplot();
            setlabels();
        });
    for (QCheckBox* c : {extraCheck, labelsCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            // Extrapolation and labels affect the drawing alone, so the search for the centre is
            // not repeated.
            if (computed)
                columnsplot();
        });
    resize(600, 460);
}

void TlogspiralForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    computed = false;
    if (selected->numcolumns != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        return;
    }
    // Entry 0 is a filler that keeps the points at 1 .. N, the indexing logspiralfit expects.
    TarrayD x(1, 0.0), y(1, 0.0);
    QStringList rownames, rowsymbols;
    TarrayCol rowcolours(1, 0);
    for (int i = 1; i <= selected->numrows; ++i) {
        const auto& row = selected->arr[static_cast<size_t>(i)];
        // A row lacking either coordinate is left out of all five lists at once, so that names,
        // symbols and colours stay aligned with the points.
        if (ismissing(row[1]) || ismissing(row[2]))
            continue;
        x.push_back(row[1]);
        y.push_back(row[2]);
        // Row names and symbols count from 0, while the data rows and colours count from 1, hence
        // the differing subscripts.
        rownames << QString::fromStdString(selected->rownames[static_cast<size_t>(i - 1)]);
        rowsymbols << QString::fromStdString(selected->rowsymbols[static_cast<size_t>(i - 1)]);
        rowcolours.push_back(selected->rowcolors[static_cast<size_t>(i)]);
    }
    // The size includes the filler entry, so 4 entries mean 3 points.
    if (x.size() < 4) {
        showerror(QStringLiteral("Need at least 3 rows"));
        return;
    }
    // The members are replaced after the checks have passed; a rejected selection leaves the
    // earlier points in place. N must be taken before x is moved from.
    arr = std::move(selected);
    N = static_cast<int>(x.size()) - 1;
    vecx = std::move(x);
    vecy = std::move(y);
    names = rownames;
    symbols = rowsymbols;
    colours = rowcolours;
    compute();
    computed = true;
    columnsplot();
    setlabels();
    show();
}

void TlogspiralForm::compute() {
    fit = logspiralfit(vecx, vecy, N, logRadioButton->isChecked() ? spirallogarithmic : spiralarchimedean);
}

void TlogspiralForm::columnsplot() {
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("x");
        PaintBox1->grc->ylabeltext = QStringLiteral("y");
    }
    grcontext* grc = PaintBox1->grc.get();
    updatescale(grc);
    addsymbolpoints(grc, vecx, vecy, 2, symbols, colours, false);
    addlabels(grc, vecx, vecy, 0xFF0000FF, names, labelsCheck->isChecked(), false);
    addcross(grc, 2, 0xFFFF0000, fit.xfit, fit.yfit);
    double start = fit.th_min, end = fit.th_max;
    const bool logarithmic = fit.spirtype == spirallogarithmic;
    // The inner end lies where the radius is smallest: at th_min for b above 0, otherwise at
    // th_max. A logarithmic spiral does not reach radius 0 at a finite angle, so it is continued
    // by one more angular span: angles 2 to 8 become -4 to 8. The Archimedean one with b above 0
    // begins at angle 0, where r equals a.
    if (extraCheck->isChecked()) {
        if (fit.bfit > 0)
            start = logarithmic ? fit.th_min - (fit.th_max - fit.th_min) : 0;
        else
            end = fit.th_max + (fit.th_max - fit.th_min);
    }
    // 200 steps need 201 points, with k = 1 at start and k = 201 at end; the vectors hold 202
    // entries because index 0 is unused.
    const double s = (end - start) / 200;
    TarrayD cx(202, 0.0), cy(202, 0.0);
    for (int k = 1; k <= 201; ++k) {
        const double th = start + (k - 1) * s;
        const double r = logarithmic ? fit.afit * std::exp(fit.bfit * th) : fit.afit + fit.bfit * th;
        cx[static_cast<size_t>(k)] = fit.xfit + r * std::cos(th);
        cy[static_cast<size_t>(k)] = fit.yfit + r * std::sin(th);
    }
    addpolyline(grc, cx, cy, 1, 0xFFFF0000, TStrokeDash::Solid, false);
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

void TlogspiralForm::setlabels() {
    const auto g = [](double v) { return formatg(v, 5); };
    QString t;
    const auto line = [&t](const QString& label, const QString& value) {
        t += QStringLiteral("<b>") + label + QStringLiteral("</b><ind x=\"130\">") + value + QStringLiteral("<br>");
    };
    // The sign of b tells the direction of winding, so its size is what gets displayed.
    const double b = std::fabs(fit.bfit);
    if (fit.spirtype == spirallogarithmic) {
        // W is the factor by which the radius grows in one full turn: b = 0.1 gives exp(0.628),
        // about 1.87.
        const double W = std::exp(2 * M_PI * b);
        line(QStringLiteral("Scale <i>a</i>:"), g(fit.afit));
        line(QStringLiteral("Exponent <i>b</i>:"), g(b));
        line(QStringLiteral("Expansion ratio <i>W</i>:"), g(W));
        wLabel->setText(g(W));
    } else {
        line(QStringLiteral("Inner radius <i>a</i>:"), g(fit.afit));
        line(QStringLiteral("Expansion factor <i>b</i>:"), g(b));
        wLabel->setText(g(b));
    }
    line(QStringLiteral("Center <i>x</i>:"), g(fit.xfit));
    line(QStringLiteral("Center <i>y</i>:"), g(fit.yfit));
    // The fit holds the root mean square, so squaring gives back the mean square.
    line(QStringLiteral("MSE:"), g(fit.rms * fit.rms));
    line(QStringLiteral("Angle (degrees):"), g((fit.th_max - fit.th_min) * 180 / M_PI));
    if (fit.capped)
        t += QStringLiteral("Search stopped at the evaluation limit<br>");
    stat_HTMLText->setmarkup(t);
}
