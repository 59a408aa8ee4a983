/*
 * Runs the analog technique behind one window and keeps its controls, data and displays in step.
 * execute takes a selection, splits it into modern and downcore blocks and stores them;
 * newdistance then fills both dissimilarity matrices and the default threshold; compute reads the
 * edits, reconstructs, sets up the semivariogram and refreshes the displays. That order matters,
 * since each step reads members the one before has set. Afterwards the control handlers call just
 * the step they need, guarded by arr (a selection is loaded) or computed (results exist to draw).
 */
#include "analyses/multivariate_tests/matUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/calibdisplays.h"
#include "analyses/multivariate_tests/matsemivar.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "app/graphpane.h"
#include "app/plotpage.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

namespace {

constexpr uint32_t matred = 0xFFFF0000, matblue = 0xFF0000FF;

// A caption above its control in a side panel.
template <class W> W* matcontrol(QVBoxLayout* panel, const QString& caption, W* control) {
    if (!caption.isEmpty())
        panel->addWidget(new QLabel(caption));
    panel->addWidget(control);
    return control;
}

// A "caption value" row of result labels.
QLabel* matresult(QGridLayout* grid, int row, const QString& caption) {
    grid->addWidget(new QLabel(caption), row, 0);
    auto* value = new QLabel;
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

// Start values are set before the signals are connected, so building the window triggers no
// calculation. The edits and boxes also hold the settings: compute and semiplot read them when
// they run.
TmatForm::TmatForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Modern Analog Technique"), QStringLiteral("modern_analog.htm")) {
    tabs = new QTabWidget(this);
    const Tplotpage page = addplotpage(tabs);
    PaintBox1 = addgraphpane(page.graph, 469, 416);
    QVBoxLayout* panel = page.panel;
    labelsCheck = matcontrol(panel, {}, new QCheckBox(QStringLiteral("Row labels")));
    ellipseCheck = matcontrol(panel, {}, new QCheckBox(QStringLiteral("95% ellipses")));
    convexCheck = matcontrol(panel, {}, new QCheckBox(QStringLiteral("Convex hulls")));
    weightCombo = matcontrol(panel, QStringLiteral("Weighting"), new QComboBox);
    // compute passes the list index on as the weighting, so the items must keep the order of
    // Tmatweighting.
    weightCombo->addItems({"Equal", "Inverse dissimilarity", "Inverse rank"});
    corrCombo = matcontrol(panel, QStringLiteral("Dissimilarity measure"), new QComboBox);
    // The index goes to matdissimilarity unchanged, so the order must be that of Tmatmeasure:
    // "Squared chord" is item 5, as matSqrdChord is.
    corrCombo->addItems({"Manhattan", "Squared Euclidean", "Squared cosine", "Canberra", "Sqrd std Euclidean",
                         "Squared chord", "Squared chi2", "Bray-Curtis"});
    corrCombo->setCurrentIndex(matSqrdChord);
    distEdit = matcontrol(panel, QStringLiteral("Dist. thresh.:"), new QLineEdit);
    NanaEdit = matcontrol(panel, QStringLiteral("N analogs:"), new QLineEdit(QStringLiteral("5")));
    jumpEdit = matcontrol(panel, QStringLiteral("Jump level:"), new QLineEdit(QStringLiteral("0")));
    jumpCheck = matcontrol(panel, {}, new QCheckBox(QStringLiteral("Jump method")));
    auto* results = new QGridLayout;
    r2Label = matresult(results, 0, QStringLiteral("R2:"));
    rmsepLabel = matresult(results, 1, QStringLiteral("RMSEP:"));
    panel->addLayout(results);
    computeButton = matcontrol(panel, {}, new QPushButton(QStringLiteral("Recompute")));
    panel->addStretch(1);

    PaintBox2 = addgraphpane(tabs, QStringLiteral("Dissimilarities"), 469, 416);

    QVBoxLayout* side = nullptr;
    PaintBox3 = addgraphpage(tabs, QStringLiteral("Semivariogram"), side);
    modelCombo = matcontrol(side, QStringLiteral("Model:"), new QComboBox);
    // The index is handed to semimodel and semisserror and is set from the model semioptimize
    // returns, so the order must match their numbering.
    modelCombo->addItems({"Spherical", "Exponential", "Gaussian", "Cubic"});
    nuggetEdit = matcontrol(side, QStringLiteral("Nugget:"), new QLineEdit);
    rangeEdit = matcontrol(side, QStringLiteral("Range:"), new QLineEdit);
    scaleEdit = matcontrol(side, QStringLiteral("Scale:"), new QLineEdit);
    optimButton = matcontrol(side, {}, new QPushButton(QStringLiteral("Optimize")));
    auto* sserror = new QGridLayout;
    r2matLabel = matresult(sserror, 0, QStringLiteral("SSerror:"));
    side->addLayout(sserror);
    binsEdit = matcontrol(side, QStringLiteral("Bins:"), new QLineEdit(QStringLiteral("10")));
    auto* mode = new QGroupBox(QStringLiteral("Plot"));
    auto* modes = new QVBoxLayout(mode);
    semiRadio = new QRadioButton(QStringLiteral("Semivariogram"), mode);
    countRadio = new QRadioButton(QStringLiteral("Distance counts"), mode);
    semiRadio->setChecked(true);
    modes->addWidget(semiRadio);
    modes->addWidget(countRadio);
    side->addWidget(mode);

    TMSFMXGrid1 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Reconstructions"));
    TMSFMXGrid2 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Cross validation"));
    settabs(tabs);

    for (QCheckBox* c : {labelsCheck, ellipseCheck, convexCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (computed)
                plot();
        });
    // A new measure renews the dissimilarities and the threshold edit; reconstructions and plots
    // keep the earlier results until Recompute.
    connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (arr)
            newdistance();
    });
    connect(computeButton, &QPushButton::clicked, this, [this] {
        if (arr)
            compute();
    });
    connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            semiplot();
    });
    // The parameter edits react at every keystroke.
    connect(nuggetEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (computed && readfloat(text, nugget))
            semiplot();
    });
    // textEdited is sent for typing but not for setText, so the values setparameter writes cause
    // no redraw of their own.
    connect(scaleEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (computed && readfloat(text, scale))
            semiplot();
    });
    connect(rangeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        double v = 0;
        // The entry goes to a local first because the range must stay positive: while 0.5 is being
        // typed, the leading 0 is turned down and the former range stays in use.
        if (computed && readfloat(text, v) && v > 0) {
            range = v;
            semiplot();
        }
    });
    // "Bins:" takes a whole number from 1 to maxbins; anything else changes nothing.
    connect(binsEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (computed && ok && v > 0 && v <= maxbins) {
            numbins = v;
            semiplot();
        }
    });
    connect(optimButton, &QPushButton::clicked, this, [this] {
        if (computed)
            optimButtonClick();
    });
    for (QRadioButton* radio : {semiRadio, countRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // Switching sends toggled from both buttons; testing checked redraws once, for the
            // button that was turned on.
            if (checked && computed)
                semiplot();
        });
    resize(760, 540);
}

// Works on locals until the layout and the row sums have passed, so a refused selection leaves the
// window's former data and results as they were.
void TmatForm::execute() {
    TmyarrayP selected;
    int m = 0, p = 0;
    if (!readselection(selected, [&](const Tmyarray& a) { return calibblocks(a.arr, a.numrows, m, p); }))
        return;
    const int t = selected->numcolumns - 1;
    TarrayDD modern, pal;
    TarrayD values;
    // A nonzero return is the row counted from 1, while rownames counts from 0: row 3 is named by
    // rownames[2].
    if (const int row = matproportions(selected->arr, m, p, t, modern, pal, values)) {
        showerror(QStringLiteral("Row %1 has sum zero - please remove")
                      .arg(QString::fromStdString(selected->rownames[static_cast<size_t>(row - 1)])));
        return;
    }
    arr = std::move(selected);
    nmod = m;
    npal = p;
    ntax = t;
    modernarr = std::move(modern);
    palarr = std::move(pal);
    env = std::move(values);
    // Former results may have other sizes than the new blocks. compute can return early on a
    // refused edit, and the handlers must then not draw them.
    computed = false;
    newdistance();
    compute();
    show();
}

void TmatForm::newdistance() {
    const int measure = corrCombo->currentIndex();
    moddist = makematrix(nmod, nmod);
    matdissimilarity(measure, moddist, modernarr, modernarr, nmod, nmod, ntax, modernarr, nmod);
    compute_threshold(moddist, nmod, moddist_vec, ndist, dist_threshold);
    // compute reads the threshold back from this edit, so the value as shown is the one applied,
    // and a typed threshold is replaced whenever the measure changes.
    distEdit->setText(f4(dist_threshold));
    crossdist = makematrix(npal, nmod);
    matdissimilarity(measure, crossdist, palarr, modernarr, npal, nmod, ntax, modernarr, nmod);
}

// Parsing the written text back keeps field equal to the displayed, rounded number, so a curve can
// be reproduced from the edits. The unrounded value is the fallback when the text does not parse.
void TmatForm::setparameter(QLineEdit* edit, double& field, double value, int digits, int expdigits) {
    edit->setText(formatg(value, digits, expdigits));
    if (!parsedecimal(edit->text(), field))
        field = value;
}

// Reads and checks the edits into locals first; if one is refused, the stored settings and the
// former results stay unchanged.
void TmatForm::compute() {
    int32_t n = 0;
    double jump = 0, threshold = 0;
    if (!readinteger(NanaEdit->text(), n))
        return;
    if (n < 1) {
        showerror(QStringLiteral("N analogs must be at least 1"));
        return;
    }
    if (!readfloat(jumpEdit->text(), jump) || !readfloat(distEdit->text(), threshold))
        return;
    nretain = n;
    jump_threshold = jump;
    dist_threshold = threshold;
    const Tmatsettings settings{weightCombo->currentIndex(), dist_threshold, nretain, jumpCheck->isChecked(),
                                jump_threshold};
    modreconenv.assign(static_cast<size_t>(nmod) + 1, 0.0);
    palreconenv.assign(static_cast<size_t>(npal) + 1, 0.0);
    // Leave one out: a modern sample has itself in its row of moddist and would otherwise be its
    // own closest analog. Downcore samples are not among the modern ones, so the second call
    // excludes nothing.
    recon(moddist, env, modreconenv, nmod, nmod, true, settings);
    recon(crossdist, env, palreconenv, nmod, npal, false, settings);

    // Semivariogram pairs and default parameters.
    matpairs(moddist, env, nmod, dvec, svec, pairsN);
    numbins = 10;
    calcbins(dvec, svec, pairsN, numbins, bindvec, binsvec, maxxsemi);
    // The search starts after the unused element 0. The count is tested first because max_element
    // on an empty range returns the end iterator, which must not be dereferenced.
    const double largest = pairsN > 0 ? *std::max_element(dvec.begin() + 1, dvec.end()) : 0.0;
    const double top = numbins > 0 ? *std::max_element(binsvec.begin() + 1, binsvec.end()) : 0.0;
    // Starting curve: no nugget, the range at 80% of the largest dissimilarity (0.5 gives 0.4) and
    // the highest class mean as scale.
    setparameter(nuggetEdit, nugget, 0.0, 5, 4);
    setparameter(rangeEdit, range, 0.8 * largest, 5, 4);
    setparameter(scaleEdit, scale, top, 5, 4);

    const double rmsep = calibrms(env, modreconenv, nmod);
    rmsepLabel->setText(rmsep == MISSING ? QString() : formatg(rmsep, 4, 4));
    computed = true;
    plot();
    plotdistances();
    semiplot();
    fillrecon(TMSFMXGrid1, *arr, nmod, palreconenv, npal);
    fillcrossval(TMSFMXGrid2, *arr, env, modreconenv, nmod);
}

void TmatForm::plot() {
    calibplot(PaintBox1, *arr, env, modreconenv, nmod,
              {labelsCheck->isChecked(), ellipseCheck->isChecked(), convexCheck->isChecked()}, r2Label);
}

void TmatForm::plotdistances() {
    if (PaintBox2->startplot()) {
        PaintBox2->grc->axes = true;
        PaintBox2->grc->xlabels = false;
        PaintBox2->grc->xlabeltext = QStringLiteral("Distance");
        PaintBox2->grc->ylabeltext = QStringLiteral("Frequency");
    }
    // A histogram needs a spread: nothing is drawn when every dissimilarity is 0.
    if (ndist > 0 && moddist_vec[static_cast<size_t>(ndist)] > 0) {
        double lo = 0, hi = moddist_vec[static_cast<size_t>(ndist)];
        addhistogram(PaintBox2->grc.get(), moddist_vec, 1, 1, matblue, 50, lo, hi, false, false, false, false, false);
        autoscale(PaintBox2->grc.get(), false, true);
    }
    PaintBox2->showplot();
}

// Redraws from the pairs compute stored, without touching the reconstructions. The classes are
// formed anew on each call because numbins may have changed, and the SSerror is updated in both
// plot modes.
void TmatForm::semiplot() {
    if (PaintBox3->startplot()) {
        PaintBox3->grc->axes = true;
        PaintBox3->grc->xlabeltext = QStringLiteral("Distance");
    }
    grcontext* grc = PaintBox3->grc.get();
    const bool semi = semiRadio->isChecked();
    grc->ylabeltext = semi ? QStringLiteral("Variance") : QStringLiteral("Number of point pairs");
    grc->xlabels = false;
    semivarmodel = modelCombo->currentIndex();
    calcbins(dvec, svec, pairsN, numbins, bindvec, binsvec, maxxsemi);
    // Without pairs maxxsemi is -2147483647 and cannot serve as an axis length, so the plot is
    // shown without curve, dots or bars.
    if (pairsN == 0) {
        r2matLabel->clear();
        PaintBox3->showplot();
        return;
    }
    if (semi) {
        // The curve is drawn as 100 straight pieces from 0 to maxxsemi, each starting where the
        // last one ended. With maxxsemi = 0.5 a piece is 0.005 wide.
        for (int s = 0; s < 100; ++s) {
            const double x1 = s * maxxsemi / 100, x2 = (s + 1) * maxxsemi / 100;
            addline(grc, 1, matred, TStrokeDash::Solid, x1, semimodel(semivarmodel, x1, nugget, scale, range), x2,
                    semimodel(semivarmodel, x2, nugget, scale, range), -1);
        }
        adddots(grc, bindvec, binsvec, matblue, false);
    } else if (maxxsemi > 0) {
        double lo = 0, hi = maxxsemi;
        addhistogram(grc, dvec, 0, 1, matblue, numbins, lo, hi, false, false, false, false, false);
    }
    r2matLabel->setText(f5(semisserror(semivarmodel, bindvec, binsvec, numbins, nugget, scale, range)));
    autoscale(grc, true, true);
    grc->xscalestart = 0;
    grc->yscalestart = 0;
    PaintBox3->showplot();
}

// Fits the current classes, then writes the result through setparameter and the model box, where
// semiplot finds it.
void TmatForm::optimButtonClick() {
    calcbins(dvec, svec, pairsN, numbins, bindvec, binsvec, maxxsemi);
    // Two points or fewer leave the two-parameter fit no degrees of freedom.
    if (numbins <= 2) {
        showerror(QStringLiteral("Too few points to calculate F and p"));
        return;
    }
    // The comparison is written as a negation so that a NaN is refused too.
    if (pairsN == 0 || !(maxxsemi > 0)) {
        showerror(QStringLiteral("No spread in data"));
        return;
    }
    const Tsemifit best = semioptimize(bindvec, binsvec, numbins, maxxsemi);
    setparameter(nuggetEdit, nugget, best.nugget, 6, 2);
    setparameter(scaleEdit, scale, best.scale, 6, 2);
    setparameter(rangeEdit, range, best.range, 6, 2);
    {
        // The search changes the model box without redrawing; the best model is drawn once.
        const QSignalBlocker quiet(modelCombo);
        modelCombo->setCurrentIndex(best.model);
    }
    semiplot();
}
