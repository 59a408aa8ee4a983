/*
 * Runs the gridding window, from the selected columns to the map, the number table and the
 * cross-validation table. execute checks a three-column selection, replaces the window's points
 * and derives starting semivariogram parameters, but computes no grid. compute reads the settings,
 * fills new grids by the chosen method while progress calls keep the window responsive, and hands
 * them over only when complete. The plot and table steps then read those stored grids. Since
 * events are handled during a computation, the processing flag and the locked controls keep the
 * points and semivariogram parameters from changing under it.
 */
#include "analyses/spatial/griddingUnit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/spatial/pointsz.h"
#include "analyses/spatial/spatialmap.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/geometry.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

const char* const griddingmemory = "Not enough memory for this many points";

// A whole number typed into a grid parameter, or -1 when the text is not one.
int gridparameter(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    bool ok = false;
    // Text such as 12.5 fails the pattern, and a number too large for int fails in toInt; both
    // give -1. A typed -1 looks the same as a failure, which does no harm because the callers
    // refuse negative values.
    const int v = whole.match(t).hasMatch() ? t.toInt(&ok) : 0;
    return ok ? v : -1;
}

QLineEdit* griddingedit(QFormLayout* form, const QString& label, const QString& text) {
    auto* e = new QLineEdit(text);
    e->setFixedWidth(90);
    form->addRow(label, e);
    return e;
}

} // namespace

TgriddingForm::TgriddingForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Gridding (spatial interpolation)"), QStringLiteral("gridding.htm")) {
    // "Graph settings" opens the preferences of the visible tab's graph, once a grid is computed.
    addgraphsetbutton([this] {
        if (computed)
            graphsetButtonClick();
    });
    TabControl1 = new QTabWidget(this);

    // Settings
    auto* settings = new QWidget(TabControl1);
    auto* settingslayout = new QVBoxLayout(settings);
    auto* algorithm = new QGroupBox(QStringLiteral("Algorithm"), settings);
    auto* algorithmlayout = new QVBoxLayout(algorithm);
    inverseRadio = new QRadioButton(QStringLiteral("Inverse distance weighting"), algorithm);
    splineRadio = new QRadioButton(QStringLiteral("Thin-plate spline"), algorithm);
    multiRadio = new QRadioButton(QStringLiteral("Multiquadric"), algorithm);
    krigingRadio = new QRadioButton(QStringLiteral("Kriging"), algorithm);
    inverseRadio->setChecked(true);
    for (QRadioButton* r : {inverseRadio, splineRadio, multiRadio, krigingRadio})
        algorithmlayout->addWidget(r);
    auto* nnrow = new QFormLayout;
    NNEdit = griddingedit(nnrow, QStringLiteral("Neighbourhood:"), QStringLiteral("10"));
    algorithmlayout->addLayout(nnrow);
    // Only inverse distance weighting uses the neighbourhood. The connection follows setChecked,
    // so the field simply starts enabled, matching the button selected first.
    connect(inverseRadio, &QRadioButton::toggled, NNEdit, &QLineEdit::setEnabled);
    algorithm->setMaximumWidth(320);
    settingslayout->addWidget(algorithm);
    crossvalCheck = new QCheckBox(QStringLiteral("Cross-validate (jackknife)"), settings);
    settingslayout->addWidget(crossvalCheck);
    auto* matrix = new QGroupBox(QStringLiteral("Matrix size"), settings);
    auto* matrixlayout = new QFormLayout(matrix);
    columnEdit = griddingedit(matrixlayout, QStringLiteral("Columns:"), QStringLiteral("100"));
    rowEdit = griddingedit(matrixlayout, QStringLiteral("Rows:"), QStringLiteral("100"));
    matrix->setMaximumWidth(320);
    settingslayout->addWidget(matrix);
    computeButton = new QPushButton(QStringLiteral("Compute"), settings);
    connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
    settingslayout->addWidget(computeButton, 0, Qt::AlignLeft);
    settingslayout->addStretch(1);
    TabControl1->addTab(settings, QStringLiteral("Settings"));

    // Semivariogram
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Semivariogram"), side);
    auto* semiform = new QFormLayout;
    modelCombo = new QComboBox;
    // Items are added before the signal is connected below: adding the first one changes the
    // current index, and the handler would then draw while the rest of this page is still unbuilt.
    modelCombo->addItems({QStringLiteral("Spherical"), QStringLiteral("Exponential"), QStringLiteral("Gaussian"),
                          QStringLiteral("Cubic")});
    semiform->addRow(QStringLiteral("Model:"), modelCombo);
    nuggetEdit = griddingedit(semiform, QStringLiteral("Nugget:"), QStringLiteral("0"));
    rangeEdit = griddingedit(semiform, QStringLiteral("Range:"), QStringLiteral("0"));
    scaleEdit = griddingedit(semiform, QStringLiteral("Scale:"), QStringLiteral("0"));
    side->addLayout(semiform);
    optimButton = new QPushButton(QStringLiteral("Optimize"));
    side->addWidget(optimButton);
    auto* sserow = new QHBoxLayout;
    sserow->addWidget(new QLabel(QStringLiteral("SSerror:")));
    r2Label = new QLabel;
    sserow->addWidget(r2Label, 1);
    side->addLayout(sserow);
    auto* binsform = new QFormLayout;
    binsEdit = griddingedit(binsform, QStringLiteral("Bins:"), QStringLiteral("10"));
    side->addLayout(binsform);
    auto* plotgroup = new QGroupBox(QStringLiteral("Plot"));
    auto* plotlayout = new QVBoxLayout(plotgroup);
    semiRadio = new QRadioButton(QStringLiteral("Semivariogram"));
    countRadio = new QRadioButton(QStringLiteral("Distance counts"));
    semiRadio->setChecked(true);
    plotlayout->addWidget(semiRadio);
    plotlayout->addWidget(countRadio);
    side->addWidget(plotgroup);
    connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { semicolumnsplot(); });
    connect(optimButton, &QPushButton::clicked, this, [this] { optimButtonClick(); });
    // The parameters change when the user has typed into an edit (not when the program wrote it).
    const auto onedit = [this](QLineEdit* edit, auto apply) {
        // editingFinished also comes when a field merely loses focus, and isModified tells real
        // typing apart from that. Clearing the flag keeps Return followed by leaving the field
        // from redrawing twice.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, apply] {
            if (!edit->isModified())
                return;
            edit->setModified(false);
            if (apply(edit->text()))
                semicolumnsplot();
        });
    };
    onedit(nuggetEdit, [this](const QString& t) { return readfloat(t, semi.nugget); });
    onedit(scaleEdit, [this](const QString& t) { return readfloat(t, semi.scale); });
    onedit(rangeEdit, [this](const QString& t) {
        // Read into a local so that a refused value leaves semi.range as it was. Written as !(v >
        // 0), the test also refuses a value that is not a number.
        double v = 0;
        if (!readfloat(t, v) || !(v > 0))
            return false;
        semi.range = v;
        return true;
    });
    onedit(binsEdit, [this](const QString& t) {
        // Like a count below 1, a count beyond spatialmaxbins is ignored.
        const int v = gridparameter(t);
        if (v < 1 || v > spatialmaxbins)
            return false;
        numbins = v;
        return true;
    });
    for (QRadioButton* r : {semiRadio, countRadio})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Switching between the two buttons makes both emit toggled, one with false and one
            // with true; reacting to true alone draws once.
            if (on)
                semicolumnsplot();
        });

    // Plot
    PaintBox2 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    dataCheck = new QCheckBox(QStringLiteral("Data points"));
    labelsCheck = new QCheckBox(QStringLiteral("Labels"));
    contourCheck = new QCheckBox(QStringLiteral("Contours"));
    convexCheck = new QCheckBox(QStringLiteral("Crop to points"));
    for (QCheckBox* c : {dataCheck, labelsCheck, contourCheck, convexCheck})
        side->addWidget(c);
    mapGroup = new QGroupBox(QStringLiteral("Map"));
    auto* maplayout = new QVBoxLayout(mapGroup);
    valuesRadio = new QRadioButton(QStringLiteral("Values"));
    stdRadio = new QRadioButton(QStringLiteral("Std. error"));
    valuesRadio->setChecked(true);
    maplayout->addWidget(valuesRadio);
    maplayout->addWidget(stdRadio);
    side->addWidget(mapGroup);
    // These three change only what is drawn over the map, so the number table need not be
    // refilled.
    for (QCheckBox* c : {dataCheck, labelsCheck, contourCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (computed)
                columnsplot();
        });
    // Cropping refreshes the number table as well as the map. Before the first grid there is
    // nothing to redraw, and the box is read when compute plots.
    connect(convexCheck, &QCheckBox::toggled, this, [this] {
        if (!computed)
            return;
        columnsplot();
        fillnumbers();
    });
    for (QRadioButton* r : {valuesRadio, stdRadio})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Of the two signals of one switch only the button turned on acts. The choice selects
            // estimates or standard errors, so the map and the number table are both rebuilt.
            if (!on || !computed)
                return;
            columnsplot();
            fillnumbers();
        });

    // Numbers and cross validation
    numbersGrid = new TresultGrid(TabControl1);
    numbersGrid->horizontalHeader()->setDefaultSectionSize(140);
    TabControl1->addTab(numbersGrid, QStringLiteral("Numbers"));
    auto* crossval = new QWidget(TabControl1);
    auto* crossvallayout = new QVBoxLayout(crossval);
    crossvalGrid = new TresultGrid(crossval);
    crossvalGrid->horizontalHeader()->setDefaultSectionSize(140);
    crossvalGrid->setcolcount(6);
    crossvallayout->addWidget(crossvalGrid, 1);
    auto* mserow = new QHBoxLayout;
    mserow->addWidget(new QLabel(QStringLiteral("Mean squared error:")));
    mseLabel = new QLabel(QStringLiteral("N/A"));
    mserow->addWidget(mseLabel, 1);
    crossvallayout->addLayout(mserow);
    TabControl1->addTab(crossval, QStringLiteral("Cross validation"));

    settabs(TabControl1);
    TMSFMXProgressBar1 = addprogressbar(helpButton);
    resize(700, 500);
}

QString TgriddingForm::rowname(int point) const {
    // Rows with a missing value were left out, so a point's index can differ from its selection
    // row. If row 2 was dropped, point 2 comes from row 3 and its name is rownames[2], as the
    // names count from 0. Without an array or a name the result is empty.
    const auto row = static_cast<size_t>(points.rows[static_cast<size_t>(point)]);
    return arr && row >= 1 && row <= arr->rownames.size() ? QString::fromStdString(arr->rownames[row - 1]) : QString();
}

void TgriddingForm::execute() {
    // compute handles events while it runs and works on a reference to points; replacing them here
    // would pull the data from under the loop.
    if (processing)
        return;
    TmyarrayP a;
    // Until it is moved into arr, the array belongs to this function, so each refusal below must
    // free it before returning.
    if (!readarray(a, false))
        return;
    if (a->numcolumns != 3) {
        showerror(QStringLiteral("Three columns required (x, y, z)"));
        freearray(a);
        return;
    }
    const int rows = a->numrows;
    TarrayD x, y, z;
    xyzcolumns(*a, x, y, z);
    // Everything is checked before the window's data are replaced: a refused selection (also a
    // singular trend plane, whose message the solver shows) leaves the earlier data and names.
    Tgridpoints fresh;
    std::string message;
    if (!griddingprepare(x, y, z, rows, fresh, message)) {
        if (!message.empty())
            showerror(QString::fromStdString(message));
        freearray(a);
        return;
    }
    // The pair list holds n(n - 1)/2 entries.
    TarrayD pairdist, pairsemi;
    try {
        // For 20000 points that is 199990000 entries in each of the two arrays, so running out of
        // memory is an expected outcome and is reported like a refusal.
        variogrampairs(fresh, pairdist, pairsemi);
    } catch (const std::bad_alloc&) {
        showerror(QString::fromLatin1(griddingmemory));
        freearray(a);
        return;
    }
    // Nothing from here on refuses the selection, so points, pair lists and names are replaced
    // together and stay consistent.
    arr = std::move(a);
    points = std::move(fresh);
    dvec = std::move(pairdist);
    svec = std::move(pairsemi);
    // Sized for indices 1 to arrM; compute writes the estimates by point index without resizing.
    arrzjack.assign(static_cast<size_t>(points.arrM) + 1, 0.0);
    // compute refuses a neighbourhood larger than the number of points, so the default is capped:
    // 6 points give 6, 50 points give 10.
    NNEdit->setText(QString::number(std::min(points.arrM, 10)));
    NNEdit->setEnabled(inverseRadio->isChecked());
    // -1 means that no model is chosen; compute refuses kriging as long as it stands.
    semi.model = -1;

    numbins = 10;
    variogrambins(dvec, svec, numbins, maxxsemi, bindvec, binsvec, bincounts);
    double largest = -2147483647.0, largestbin = -2147483647.0;
    // The pair lists count from 1, so entry 0 must stay out of the maximum.
    for (size_t t = 1; t < dvec.size(); ++t)
        largest = std::max(largest, dvec[t]);
    for (int b = 1; b <= numbins; ++b)
        largestbin = std::max(largestbin, binsvec[static_cast<size_t>(b)]);
    semi.nugget = 0;
    // Starting guesses from the data for the user to refine: with a largest pair distance of 500
    // the range starts at 400, and the scale starts at the highest class value.
    semi.range = 0.8 * largest;
    semi.scale = largestbin;
    // setText clears a field's modified flag, so the editing handlers ignore these texts and semi
    // keeps its unrounded values.
    nuggetEdit->setText(formatg(semi.nugget, 5));
    rangeEdit->setText(formatg(semi.range, 5));
    scaleEdit->setText(formatg(semi.scale, 5));

    // The hull depends only on the points, so it is computed once here and reused by each map that
    // is cropped.
    convexhull(points.arrx, points.arry, convexx, convexy);
    semicolumnsplot();
    show();
}

void TgriddingForm::lockcontrols(bool busy) {
    // Progress calls process events during a computation, so whatever could start another one,
    // close the window or change the semivariogram parameters is disabled. Each call with true
    // needs a later one with false, on failure too.
    for (QWidget* w : std::initializer_list<QWidget*>{closeButton, computeButton, modelCombo, nuggetEdit, rangeEdit,
                                                      scaleEdit, optimButton, binsEdit})
        w->setEnabled(!busy);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->setVisible(busy);
}

bool TgriddingForm::compute() {
    // A click handled during a running computation must not start a second one. arrM is 0 until
    // execute has accepted a selection.
    if (processing || !points.arrM)
        return false;
    const int rows = gridparameter(rowEdit->text());
    // Node spacing divides by rows - 1 and columns - 1.
    if (rows < 2 || rows > 1000) {
        showerror(QStringLiteral("Invalid numerical value for rows"));
        return false;
    }
    const int columns = gridparameter(columnEdit->text());
    if (columns < 2 || columns > 1000) {
        showerror(QStringLiteral("Invalid numerical value for columns"));
        return false;
    }
    // The other methods do not use the semivariogram, so a missing model stops kriging alone.
    if (krigingRadio->isChecked() && semi.model == -1) {
        showerror(QStringLiteral("Semivariogram not specified"));
        return false;
    }
    const int NN = gridparameter(NNEdit->text());
    // Checked only for the method that uses it, so leftover text in the disabled field cannot
    // block a spline or kriging. 0 is valid and means the nearest point alone.
    if (inverseRadio->isChecked() && (NN < 0 || NN > points.arrM)) {
        showerror(QStringLiteral("Invalid neighbourhood value"));
        return false;
    }
    // One extra row and column because the grids count from 1: a grid of 100 by 100 is stored as
    // 101 by 101, and columnsplot takes the 1 off again.
    const auto size = [](int r, int c) {
        return TarrayDD(static_cast<size_t>(r) + 1, TarrayD(static_cast<size_t>(c) + 1, 0.0));
    };
    // Only kriging fills se; with the other methods it stays all zero.
    TarrayDD g = size(rows, columns), se = size(rows, columns);
    lockcontrols(true);
    beginprocessing();
    const Tgridprogress progress = [this, rows](int i) {
        // Integer percentage of finished rows: row 50 of 200 shows 25, and the last row shows 100.
        TMSFMXProgressBar1->setValue(100 * i / rows);
        // Lets the window repaint and react between rows. Any handler may run here, which is why
        // compute and execute test processing on entry.
        QCoreApplication::processEvents();
    };
    // The grids are computed into new arrays and replace the window's only when complete, so the
    // map can redraw from the previous grid meanwhile and a singular system leaves it in place.
    bool ok = true, memory = false;
    Tsplinesystem spline;
    Tkrigesystem krige;
    const Tgridpoints& p = points;
    // Fixed before the first progress call, so selecting another algorithm while rows are being
    // filled cannot mix two methods. Code 1 stands for both splines; multiRadio decides between
    // them when the system is solved.
    const int method = inverseRadio->isChecked() ? 0 : krigingRadio->isChecked() ? 3 : 1;
    // The spline and kriging systems hold (n + 3)² numbers.
    try {
        if (method == 0)
            movingaverage(p, NN, g, rows, columns, progress);
        else if (method == 1) {
            // The solved system is kept outside the branch because the cross-validation below
            // takes its estimates from the same inverse instead of solving once per point.
            ok = splinesolve(p, multiRadio->isChecked(), spline);
            if (ok)
                gridspline(p, spline, g, rows, columns, progress);
        } else {
            // krige is kept for the same reason: kriging_jack reads it after the grid is done.
            ok = krigesolve(p, semi, krige);
            if (ok)
                kriging(p, krige, g, se, rows, columns, progress);
        }
        if (ok) {
            const Tgridextent e = boundgridding(p);
            // The methods interpolate residuals, so the plane goes back into the estimates. se
            // gets none, since it holds errors and not values.
            addtrend(p, e, g, rows, columns);
            if (crossvalCheck->isChecked())
                for (int k = 1; k <= p.arrM; ++k) {
                    // The estimate r is a residual too, so the trend at the point is added to make
                    // it comparable with the measured z. The plane is the one fitted to all
                    // points; it is not refitted without point k.
                    const double r = method == 0   ? movingaverage_jack(p, NN, k)
                                     : method == 1 ? gridspline_jack(p, spline, k)
                                                   : kriging_jack(p, krige, k);
                    arrzjack[static_cast<size_t>(k)] =
                        r + p.trend(p.arrx[static_cast<size_t>(k)], p.arry[static_cast<size_t>(k)]);
                }
            // The grids and their extent change together, because the map places the nodes by the
            // stored extent.
            grd = std::move(g);
            varians = std::move(se);
            extent = e;
        }
    } catch (const std::bad_alloc&) {
        // Only noted here, so that the controls are released and processing has ended before the
        // message appears.
        ok = false;
        memory = true;
    }
    lockcontrols(false);
    endprocessing();
    if (memory)
        showerror(QString::fromLatin1(griddingmemory));
    // A singular system ends here without a message of its own, as the solver has already shown
    // one. The earlier grid and its map stay.
    if (!ok)
        return false;
    // Must be set before the calls below: columnsplot returns at once while it is false.
    computed = true;
    columnsplot();
    fillnumbers();
    fillcrossval();
    return true;
}

void TgriddingForm::columnsplot() {
    if (!computed)
        return;
    // Standard errors exist for kriging only. With any other method the choice goes back to the
    // values and the group is disabled, so the all-zero grid is not mapped.
    if (krigingRadio->isChecked())
        mapGroup->setEnabled(true);
    else {
        // Without the blocker, checking this button would call its toggled handler, which calls
        // columnsplot again from inside itself. stdRadio still signals that it went off, but the
        // handler ignores that.
        const QSignalBlocker quiet(valuesRadio);
        valuesRadio->setChecked(true);
        mapGroup->setEnabled(false);
    }
    // The axes are switched on only when startplot returns true; otherwise the graph keeps its
    // current setting.
    if (PaintBox2->startplot())
        PaintBox2->grc->axes = true;
    grcontext* g = PaintBox2->grc;
    updatescale(g);
    g->xlabels = false;
    // Both sizes include the unused index 0, so a grid of 101 by 101 gives M = 100 and N = 100.
    M = static_cast<int>(grd.size()) - 1;
    N = static_cast<int>(grd[0].size()) - 1;
    // The hull is passed in either case, and the crop flag says whether the map is limited to it.
    addgridmap(g, valuesRadio->isChecked() ? grd : varians, convexCheck->isChecked(), contourCheck->isChecked(),
               convexx, convexy, extent.minx, extent.miny, extent.maxx, extent.maxy);
    const TAlphaColor pointcolour = g->colorscheme == 1 ? 0xFFFF0000 : 0xFF000000;
    if (dataCheck->isChecked() || labelsCheck->isChecked()) {
        QStringList names;
        // The list counts from 0, so the name of point k is entry k - 1; unnamed points add an
        // empty string to keep that order.
        for (int k = 1; k <= points.arrM; ++k)
            names << rowname(k);
        if (dataCheck->isChecked())
            adddots(g, points.arrx, points.arry, pointcolour, false);
        addlabels(g, points.arrx, points.arry, pointcolour, names, labelsCheck->isChecked(), false);
    }
    // The axes end exactly at the edges of the square extent, where the outer grid nodes lie, and
    // not at the outermost data points.
    g->xscalestart = extent.minx;
    g->xscaleend = extent.maxx;
    g->yscalestart = extent.miny;
    g->yscaleend = extent.maxy;
    PaintBox2->showplot();
}
