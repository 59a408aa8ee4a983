/*
 * Analyses closed outlines by Fourier coefficients and shows the result as a table and as a
 * redrawn shape. execute() packs each selected row into an array indexed from 1, checks it, and
 * replaces the stored data only when every row has passed. compute() works from that stored data,
 * so a changed option recalculates without reading the selection again, and it ends in
 * drawshape(), which reads the stored coefficients. Events are pumped during the computation, so
 * the processing flag has to turn away calls that arrive before it ends.
 */
#include "analyses/morphometrics/hangleUnit.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/morphometrics/hangle.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The frequency each starting-point item normalises on (0: none).
constexpr int normalisation[] = {0, 1, 2, 3, 0, 5};
// Indexed by the item of smoothCombo, so the order must match that combo's labels: item 2 is
// labelled "5" and yields 5.
constexpr int smoothingcounts[] = {0, 1, 5, 10, 20, 30};
// Length of a stored coefficient row. Frequency k sits at k - 1, so frequencies 2 to 24 use
// elements 1 to 23, and compute() leaves the others at zero when it copies.
constexpr int storewidth = 511;

QComboBox* addlabelledcombo(QWidget* parent, QHBoxLayout* row, const QString& caption, const QStringList& items,
                            int current) {
    row->addWidget(new QLabel(caption, parent));
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setCurrentIndex(current);
    row->addWidget(combo);
    return combo;
}

} // namespace

// The signals are connected last, after the defaults are set, so that building the window calls
// neither compute() nor drawshape().
ThangleForm::ThangleForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Hangle Fourier shape analysis"), QStringLiteral("hangle.htm")) {
    auto* tabs = new QTabWidget(this);

    auto* coefficients = new QWidget(tabs);
    auto* clayout = new QVBoxLayout(coefficients);
    coeffGrid = new TresultGrid(coefficients);
    coeffGrid->setfixed(1, 1);
    clayout->addWidget(coeffGrid, 1);
    auto* options = new QHBoxLayout;
    startCombo = addlabelledcombo(coefficients, options, QStringLiteral("Starting point normal.:"),
                                  {QStringLiteral("None"), QStringLiteral("2nd harmonic"),
                                   QStringLiteral("3rd harmonic"), QStringLiteral("4th harmonic"),
                                   QStringLiteral("Match all (Hmatch)"), QStringLiteral("Match all (Htree)")},
                                  4);
    smoothCombo = addlabelledcombo(coefficients, options, QStringLiteral("Smooth at least N times:"),
                                   {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"),
                                    QStringLiteral("20"), QStringLiteral("30")},
                                   2);
    options->addStretch(1);
    clayout->addLayout(options);
    tabs->addTab(coefficients, QStringLiteral("Coefficients"));

    auto* shapes = new QWidget(tabs);
    auto* slayout = new QVBoxLayout(shapes);
    auto* shaperow = new QHBoxLayout;
    shaperow->addWidget(new QLabel(QStringLiteral("Shape:"), shapes));
    shapeCombo = new QComboBox(shapes);
    shaperow->addWidget(shapeCombo);
    shaperow->addWidget(new QLabel(QStringLiteral("Modes:"), shapes));
    modeSpin = new QSpinBox(shapes);
    // The upper limit equals the number of frequencies, 2 to 24, stored for an outline.
    modeSpin->setRange(1, 23);
    modeSpin->setValue(5);
    shaperow->addWidget(modeSpin);
    shaperow->addStretch(1);
    slayout->addLayout(shaperow);
    shapePane = addgraphpane(slayout);
    tabs->addTab(shapes, QStringLiteral("Shapes"));
    settabs(tabs);

    AniIndicator1 = addbusyindicator();

    connect(startCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
    connect(smoothCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
    connect(shapeCombo, &QComboBox::currentIndexChanged, this, [this] { drawshape(); });
    connect(modeSpin, &QSpinBox::valueChanged, this, [this] { drawshape(); });
    resize(560, 480);
}

// Everything is gathered in local variables first. A row that fails a check returns before any
// member is touched, so a refused selection leaves the earlier data and results usable.
void ThangleForm::execute() {
    TmyarrayP selected;
    if (processing || !readarray(selected, true))
        return;
    const int M = selected->numrows, columns = selected->numcolumns;
    if (columns < 8) {
        showerror(QStringLiteral("At least 8 columns required (four x/y pairs)"));
        return;
    }
    TarrayDD packed(size_t(M) + 1);
    TarrayI counts(size_t(M) + 1, 0);
    for (int m = 1; m <= M; ++m) {
        TarrayD& row = packed[size_t(m)];
        // Element 0 is a filler that makes the values start at index 1, which is why the count
        // below is size() - 1.
        row.assign(1, 0.0);
        for (int c = 1; c <= columns; ++c) {
            const double v = selected->arr[size_t(m)][size_t(c)];
            // Missing cells are dropped, so rows may differ in length. With ten columns, a row
            // whose last two cells are missing has n = 8 and can pass, while one with a single
            // missing cell has n = 9 and fails the parity test.
            if (v != MISSING)
                row.push_back(v);
        }
        const int n = int(row.size()) - 1;
        counts[size_t(m)] = n;
        const QString name = QString::fromStdString(selected->rownames[size_t(m - 1)]);
        if (n < 8) {
            showerror(QStringLiteral("At least 8 columns required (four x/y pairs), row") + name);
            return;
        }
        if (n % 2 != 0) {
            showerror(QStringLiteral("Even number of columns required (x/y pairs), row") + name);
            return;
        }
        // Fewer than three distinct points have no tangents.
        if (hangle::distinctpoints(row, n) < 3) {
            showerror(QStringLiteral("At least 3 distinct points required, row") + name);
            return;
        }
    }
    // selected is empty after this move, so the row names below are read through arr2.
    arr2 = std::move(selected);
    arr = std::move(packed);
    Nsthisrow = std::move(counts);
    Marr = M;
    Narr = columns;
    // Keeps drawshape() from using the previous selection's coefficients with the new row count
    // until compute() has finished.
    computed = false;
    // Refilling the list would otherwise call drawshape() through currentIndexChanged. The block
    // lasts until the function returns, so it also covers compute(), which draws the shape itself.
    const QSignalBlocker block(shapeCombo);
    shapeCombo->clear();
    for (int m = 1; m <= M; ++m)
        shapeCombo->addItem(QString::fromStdString(arr2->rownames[size_t(m - 1)]));
    shapeCombo->setCurrentIndex(0);
    show();
    compute();
}

// The order is fixed: each outline is fitted and given its starting point, then all are matched
// together, then the table, the messages and the shape follow. Does nothing until execute() has
// stored a selection.
void ThangleForm::compute() {
    if (processing || !arr2)
        return;
    const int M = Marr;
    // The clamp covers the index -1 that Qt reports for a combo box with no current item.
    const int smoothing = smoothingcounts[std::clamp(smoothCombo->currentIndex(), 0, 5)];
    const int item = std::clamp(startCombo->currentIndex(), 0, 5);
    // Items 1 to 3 are handled by SUBPOS alone. Item 4 passes 0, just as "None" does, and leaves
    // the alignment to HMATCH after the loop; item 5 passes 5 and is followed by HTREE.
    const int h = normalisation[item];
    outcoeffsre = TarrayDD(size_t(M) + 1, TarrayD(storewidth, 0.0));
    outcoeffsim = outcoeffsre;
    hangle::Tnotices notices;

    AniIndicator1->show();
    // The event calls below would let the user change these options or close the window in
    // mid-run, so the controls are disabled. shapeCombo and modeSpin can stay enabled because
    // drawshape() returns at once while processing is set.
    startCombo->setEnabled(false);
    smoothCombo->setEnabled(false);
    closeButton->setEnabled(false);
    beginprocessing();
    // The work runs on the thread that also paints the window, so pending events are handled
    // between outlines and, through this callback, in the matching.
    const auto events = [] { QCoreApplication::processEvents(); };
    events();
    TarrayD angle, re, im;
    for (int m = 1; m <= M; ++m) {
        events();
        const std::string name = arr2->rownames[size_t(m - 1)];
        int winding = 0;
        // SUBFIT fills angle, which SUBPOS then reads, so the two calls cannot change places. Both
        // collect their messages in notices, which keeps dialogs out of the loop.
        hangle::SUBFIT(arr[size_t(m)], Nsthisrow[size_t(m)], smoothing, angle, winding, notices, name);
        hangle::SUBPOS(h, angle, re, im, notices, name);
        // re and im hold frequency f at index f + 1, so i = 3 is frequency 2 and goes to element
        // 1. Lower frequencies are not kept.
        for (int i = 3; i <= hangle::NCOEFF; ++i) {
            outcoeffsre[size_t(m)][size_t(i - 2)] = re[size_t(i)];
            outcoeffsim[size_t(m)][size_t(i - 2)] = im[size_t(i)];
        }
    }
    // Matching compares outlines with each other, so it needs the rows of all of them filled, and
    // it must come before the table is written from the same arrays.
    if (item == 4)
        hangle::HMATCH(M, outcoeffsre, outcoeffsim, events);
    else if (item == 5)
        hangle::HTREE(M, outcoeffsre, outcoeffsim, events);

    coeffGrid->beginupdate();
    // Column 0 holds the row names and each frequency takes two columns: k = 2 fills columns 1 and
    // 2, k = 3 fills columns 3 and 4.
    coeffGrid->setcolcount(2 * hangle::NCOEFF - 3);
    coeffGrid->setrowcount(M + 1);
    coeffGrid->setcell(0, 0, QString());
    for (int k = 2; k <= hangle::maxfrequency; ++k) {
        coeffGrid->setcell(2 * k - 3, 0, QStringLiteral("cos %1").arg(k));
        coeffGrid->setcell(2 * k - 2, 0, QStringLiteral("sin %1").arg(k));
    }
    for (int m = 1; m <= M; ++m) {
        coeffGrid->setcell(0, m, QString::fromStdString(arr2->rownames[size_t(m - 1)]));
        for (int k = 2; k <= hangle::maxfrequency; ++k) {
            coeffGrid->setcell(2 * k - 3, m, formatg(outcoeffsre[size_t(m)][size_t(k - 1)], 6));
            coeffGrid->setcell(2 * k - 2, m, formatg(outcoeffsim[size_t(m)][size_t(k - 1)], 6));
        }
    }
    coeffGrid->endupdate();

    AniIndicator1->hide();
    startCombo->setEnabled(true);
    smoothCombo->setEnabled(true);
    closeButton->setEnabled(true);
    // Must come before the call to drawshape() at the end, which draws nothing while processing is
    // set.
    endprocessing();
    computed = true;
    // Each message once, with the rows it concerns.
    for (const hangle::Tnotice& n : notices.list()) {
        const QString text = QString::fromStdString(hangle::Tnotices::dialogtext(n));
        if (n.error)
            showerror(text);
        else
            showwarning(text);
    }
    drawshape();
}

void ThangleForm::drawshape() {
    if (processing) {
        return; // the computation draws the shape when it ends
    }
    if (!computed || !arr2)
        return;
    // The list counts from 0 and the coefficient rows from 1, hence index + 1 below. An index of
    // -1 is treated as the first outline.
    const int index = std::clamp(shapeCombo->currentIndex(), 0, Marr - 1);
    // These defaults are set only when startplot() returns true; on other calls the context keeps
    // the axes and fill settings it has.
    if (shapePane->startplot()) {
        shapePane->grc->axes = false;
        shapePane->grc->filledpoly = true;
    }
    grcontext* grc = shapePane->grc;
    grc->title = QStringLiteral("Shape %1").arg(index + 1);
    updatescale(grc);
    std::vector<double> x, y;
    if (!hangle::drawshapepoints(outcoeffsre[size_t(index) + 1], outcoeffsim[size_t(index) + 1], modeSpin->value(), x,
                                 y)) {
        // Reached when no outline could be built. The pane is still brought up to date, with the
        // new title and no polygon, before the message appears.
        shapePane->showplot();
        showerror(QString::fromLatin1(hangle::closuremessage));
        return;
    }
    auto o = std::make_unique<grobject>();
    o->otyp = otype::Polygon;
    o->tag = 0;
    o->Color = 0xFF0000FF;
    o->fillColor = 0;
    o->style = TStrokeDash::Solid;
    o->pointlistx = std::move(x);
    o->pointlisty = std::move(y);
    addobject(grc, std::move(o));
    // The range comes from the objects in the plot, so the polygon has to be added first.
    autoscale(grc, true, true);
    // Equal scales on both axes: the narrower range widens about its middle.
    equalaspect(grc);
    shapePane->showplot();
}
