/*
 * Computes the wavelet transform of one evenly spaced series and shows it as an image, as a curve
 * at one scale and as a table. The series enters through execute; compute transforms it into res
 * and then refreshes the three views, which read nothing but res, shownpower, interval and the
 * controls. The transform works in steps of the series, and the sample interval is multiplied in
 * only when something is drawn or listed. Options that affect just one plot redraw that plot,
 * while the others go through compute.
 */
#include "analyses/timeseries/waveletUnit.h"

#include <cmath>
#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/spectralpanes.h"
#include "app/graphpane.h"
#include "graphics/graphcontours.h"
#include "graphics/graphlines.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// Adds a caption and an edit field side by side to the panel. The label is handed back only to a
// caller that passes a pointer for it, as the lag field does in order to grey out its caption too.
QLineEdit* waveletedit(QWidget* owner, QVBoxLayout* panel, const QString& caption, const QString& text,
                       QLabel** label = nullptr) {
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(caption, owner);
    row->addWidget(l);
    auto* edit = new QLineEdit(text, owner);
    edit->setMaximumWidth(70);
    row->addWidget(edit);
    panel->addLayout(row);
    if (label)
        *label = l;
    return edit;
}

} // namespace

TwaveletForm::TwaveletForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Continuous wavelet transform"), QStringLiteral("wavelet.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);
    page.panel->addWidget(new QLabel(QStringLiteral("Basis function"), this));
    basisCombo = new QComboBox(this);
    basisCombo->addItems({QStringLiteral("Morlet"), QStringLiteral("Paul, m=4"), QStringLiteral("DOG, m=2"),
                          QStringLiteral("DOG, m=6")});
    page.panel->addWidget(basisCombo);
    const auto box = [this, &page](const char* caption, bool checked) {
        auto* b = new QCheckBox(QString::fromLatin1(caption), this);
        b->setChecked(checked);
        page.panel->addWidget(b);
        return b;
    };
    powerCheck = box("Power", true);
    linearCheck = box("Linear scale units", false);
    coiCheck = box("Cone of influence", true);
    sigCheck = box("p=0.05 signif. level", false);
    lagEdit = waveletedit(this, page.panel, QStringLiteral("Lag:"), QStringLiteral("0"), &lagLabel);
    intervalEdit = waveletedit(this, page.panel, QStringLiteral("Sample interval:"), QStringLiteral("1"));
    computeButton = new QPushButton(QStringLiteral("Recompute"), this);
    page.panel->addWidget(computeButton);
    page.panel->addStretch(1);
    // Matches the significance box, which starts unchecked; columnsplot keeps the two in step from
    // then on.
    lagLabel->setEnabled(false);
    lagEdit->setEnabled(false);

    TMSFMXGrid1 = addnumberstab(TabControl1, 2, 80);
    TMSFMXGrid1->setfixed(0, 1);

    const Tplotpage filter = addplotpage(TabControl1);
    TabControl1->setTabText(2, QStringLiteral("Filter"));
    PaintBox2 = addgraphpane(filter.graph, 419, 380);
    filter.panel->addWidget(new QLabel(QStringLiteral("Scale"), this));
    scaleTrack = new QSlider(Qt::Horizontal, this);
    scaleTrack->setRange(1, 100);
    scaleTrack->setValue(1);
    filter.panel->addWidget(scaleTrack);
    scaleLabel = addvaluelabel(this, filter.panel, QStringLiteral("Scale:"));
    logscaleLabel = addvaluelabel(this, filter.panel, QStringLiteral("log2 scale:"));
    filtcoiCheck = new QCheckBox(QStringLiteral("Cone of influence"), this);
    filter.panel->addWidget(filtcoiCheck);
    filter.panel->addStretch(1);
    settabs(TabControl1);

    // The signals are connected after the controls have their starting values, so building the
    // window starts no computation. The linear-scale box changes no transform values, but it goes
    // through compute because the table's scale column depends on it and compute is what refills
    // the table.
    connect(basisCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
    for (QCheckBox* b : {powerCheck, linearCheck})
        connect(b, &QCheckBox::toggled, this, [this] { compute(); });
    for (QCheckBox* b : {coiCheck, sigCheck})
        connect(b, &QCheckBox::toggled, this, [this] { columnsplot(); });
    connect(scaleTrack, &QSlider::valueChanged, this, [this] { columnsplot2(); });
    connect(filtcoiCheck, &QCheckBox::toggled, this, [this] { columnsplot2(); });
    connect(computeButton, &QPushButton::clicked, this, [this] { computeButtonClick(); });
    resize(680, 480);
}

void TwaveletForm::execute() {
    TcolumnsP columns;
    TarrayD v;
    int N = 0;
    if (!readcolumns(columns, false) || !readfilledseries(columns, 32, v, N))
        return;
    // Longer series need matrices of 4·N·J values and a grid of N·J cells.
    if (N > wavelet_maxpoints) {
        showerror(QStringLiteral("At most 32767 values can be transformed"));
        return;
    }
    vec = std::move(v);
    npoints = N;
    lagval = 0;
    interval = 1;
    compute();
    show();
}

void TwaveletForm::compute() {
    if (npoints == 0)
        return;
    // The transform goes into a local result that replaces res only on success. If memory runs
    // out, res and shownpower still describe the previous run together.
    try {
        Twaveletresult r;
        wavelettransform(vec, npoints, basisCombo->currentIndex(), powerCheck->isChecked(), lagval, r);
        res = std::move(r);
    } catch (const std::bad_alloc&) {
        showerror(QStringLiteral("Out of memory"));
        return;
    }
    // The views use this copy rather than the check box, which may differ from the stored result
    // after a run that failed.
    shownpower = powerCheck->isChecked();
    columnsplot();
    columnsplot2();
    fillgrid();
    err = 0;
}

void TwaveletForm::computeButtonClick() {
    double lag = 0, dt = 0;
    if (!parsedecimal(lagEdit->text(), lag)) {
        showerror(QStringLiteral("Invalid numerical value for lag"));
        return;
    }
    // Written as a negated range so that a NaN is refused as well; 0 is accepted and 1 is not.
    if (!(lag >= 0 && lag < 1)) {
        showerror(QStringLiteral("Lag must be between 0 and 1"));
        return;
    }
    lagval = lag;
    if (!parsedecimal(intervalEdit->text(), dt)) {
        showerror(QStringLiteral("Invalid numerical value for sample interval"));
        return;
    }
    if (!(dt > 0)) {
        showerror(QStringLiteral("Sample interval must be positive"));
        return;
    }
    // The interval rescales axes and labels without entering the transform: a scale of 8 steps at
    // interval 0.5 is shown as 4.
    interval = dt;
    compute();
}

void TwaveletForm::columnsplot() {
    // Done before the test for an empty result, so that the lag field follows the check box even
    // when there is nothing to draw.
    lagLabel->setEnabled(sigCheck->isChecked());
    lagEdit->setEnabled(sigCheck->isChecked());
    if (res.N == 0)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("i");
        PaintBox1->grc->negativey = true;
    }
    grcontext* grc = PaintBox1->grc;
    grc->linearizey = linearCheck->isChecked();
    grc->ylabeltext = linearCheck->isChecked() ? QStringLiteral("Scale") : QStringLiteral("log2 scale");
    const int N = res.N, J = res.J;
    const size_t nu = static_cast<size_t>(N), ju = static_cast<size_t>(J);
    const double d = interval;
    // The vertical axis is minus log2 of the scale, which puts small scales at the top. With
    // interval 1, scales from 2 to 512 steps run from y1 = -9 at the bottom to y2 = -1 at the top.
    const double x2 = N * d, y1 = -std::log2(res.scale[ju] * d), y2 = -std::log2(res.scale[1] * d);
    TarrayDD M(ju + 1, TarrayD(nu + 1, 0.0));
    double lo = 0, hi = 0;
    bool first = true;
    for (size_t j = 1; j <= ju; ++j)
        for (size_t t = 1; t <= nu; ++t) {
            // Columns of all run from the largest scale to the smallest, so the index is reversed
            // here and row j of M holds scale j, the same row order as allsig.
            double v = res.all[t][ju - j + 1];
            if (shownpower)
                v = std::log2(v <= 0 ? 1e-20 : v);
            M[j][t] = v;
            lo = first ? v : std::min(lo, v);
            hi = first ? v : std::max(hi, v);
            first = false;
        }
    // Only the power is logarithmic and gets a floor. The real part takes both signs, so it is
    // drawn as it is over its full range. With a largest log2 power of 6 and a smallest of -20,
    // the colours start at -7.
    if (shownpower) {
        // 13 octaves of dynamic range below the largest power.
        lo = hi - 13 > lo ? hi - 13 : lo;
        for (size_t j = 1; j <= ju; ++j)
            for (size_t t = 1; t <= nu; ++t)
                M[j][t] = std::max(M[j][t], hi - 13);
        // allsig is the power divided by its 5% level, so the contour belongs where that ratio is
        // 1. It has no meaning for the real part and is left out there.
        if (sigCheck->isChecked())
            addcontours(grc, res.allsig, false, TarrayD(), TarrayD(), 1, 0, y1, x2, y2, 0, 2,
                        grc->colorscheme == 0 ? 0xFF000000 : 0xFF0000FF);
    }
    addmatrix(grc, M, 0, 0, true, 0, y1, x2, y2);
    if (coiCheck->isChecked()) {
        TarrayD cx(nu + 1, 0.0), cy(nu + 1, 0.0);
        for (size_t t = 1; t <= nu; ++t) {
            cx[t] = static_cast<double>(t) * d;
            // The cone is in steps like the scales and takes the same interval factor and minus
            // log2 as the axis limits, otherwise it would not line up with the image.
            cy[t] = -std::log2(res.coi[t] * d);
        }
        addpolyline(grc, cx, cy, 0, 0xFF000000, TStrokeDash::Solid, false);
    }
    grc->colorscale = true;
    grc->colorscalemin = lo;
    grc->colorscalemax = hi;
    grc->xscalestart = 0;
    grc->xscaleend = x2;
    grc->yscalestart = y1;
    grc->yscaleend = y2;
    PaintBox1->showplot();
}

// Draws the transform along the series at the scale picked with the slider, taking the values as
// stored: power or real part, without a logarithm.
void TwaveletForm::columnsplot2() {
    if (res.N == 0)
        return;
    if (PaintBox2->startplot()) {
        PaintBox2->grc->axes = true;
        PaintBox2->grc->xlabeltext = QStringLiteral("i");
    }
    grcontext* grc = PaintBox2->grc;
    const int N = res.N, J = res.J;
    const double d = interval;
    // The slider is a percentage of the number of scales. With J = 80, position 50 gives scale 40
    // and position 100 gives scale 80; position 1 would round down to 0 and is raised to 1, the
    // first valid index.
    const int k = std::max(1, J * scaleTrack->value() / 100);
    const double sk = res.scale[static_cast<size_t>(k)];
    scaleLabel->setText(formatg(sk * d, 5));
    logscaleLabel->setText(formatg(std::log2(sk * d), 5));
    TarrayD x(static_cast<size_t>(N) + 1, 0.0), y(static_cast<size_t>(N) + 1, 0.0);
    for (int t = 1; t <= N; ++t) {
        x[static_cast<size_t>(t)] = (t - 1) * d;
        y[static_cast<size_t>(t)] = res.all[static_cast<size_t>(t)][static_cast<size_t>(J - k + 1)];
    }
    addpolyline(grc, x, y, 1, 0xFF000000, TStrokeDash::Solid, false);
    int w = 0, b = 0;
    coneedges(res.coi, N, sk, w, b);
    // Has to come before the edge lines, which take their ends from the vertical range of the
    // plot.
    autoscale(grc, false, true);
    // Where the cone lies below this scale everywhere, no edge is drawn.
    if (filtcoiCheck->isChecked() && w > 0)
        for (const int at : {w, b})
            addline(grc, 1, 0xFF808080, TStrokeDash::Solid, at * d, grc->yscalestart, at * d, grc->yscaleend, -1);
    PaintBox2->showplot();
}

void TwaveletForm::fillgrid() {
    const int N = res.N, J = res.J;
    const bool power = shownpower, linear = linearCheck->isChecked();
    // The number of columns in front of the data: the scale, and for the power also its 5% level.
    // Point t goes to column t + 1 with the power and to column t with the real part.
    const int off = power ? 2 : 1;
    const double d = interval;
    const double a = std::log2(res.scale[1] * d), L = std::log2(res.scale[static_cast<size_t>(J)] * d);
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcolcount(N + off);
    TMSFMXGrid1->setrowcount(J + 1);
    TMSFMXGrid1->setcell(0, 0, linear ? QStringLiteral("Scale") : QStringLiteral("log2 scale"));
    if (power)
        TMSFMXGrid1->setcell(1, 0, QStringLiteral("p=0.05 level"));
    for (int g = 1; g <= J; ++g) {
        const double label = a + (L - a) * (g - 1) / J;
        TMSFMXGrid1->setcell(0, g, formatg(linear ? std::pow(2.0, label) : label, 6));
        if (power)
            TMSFMXGrid1->setcell(1, g, formatg(res.signif[static_cast<size_t>(g)], 6));
    }
    for (int t = 1; t <= N; ++t) {
        TMSFMXGrid1->setcell(t + off - 1, 0, formatg(t * d, 15));
        const TarrayD& row = res.all[static_cast<size_t>(t)];
        // The reversed index puts scale g in row g, beside its own level from signif, which is
        // already in ascending order of scale. The power is listed without the logarithm or the
        // floor of the image, so it compares directly with that level.
        for (int g = 1; g <= J; ++g)
            TMSFMXGrid1->setcell(t + off - 1, g, formatg(row[static_cast<size_t>(J - g + 1)], 5));
    }
    TMSFMXGrid1->endupdate();
}
