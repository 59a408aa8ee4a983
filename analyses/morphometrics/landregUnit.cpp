/*
 * Adds a deformation page to the multivariate regression window, showing the landmarks predicted
 * at a chosen value of the independent variable. execute() validates and imputes the selection
 * before handing it to the base window for computing. aftertables() then sets the score box,
 * predicts the reference shape at mid-range and has the subclass build its drawing. Later changes
 * of the score go through updatedeformation(), which compares displacedcoords() with that stored
 * reference.
 */
#include "analyses/morphometrics/landregUnit.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/morphometrics/landdeform2d.h"
#include "analyses/morphometrics/landdeformpage.h"
#include "app/mainUnit.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"

TlandregForm::TlandregForm(QWidget* owner, const QString& helppage)
    : TlinmultivarForm(owner, QStringLiteral("Landmarks linear regression"), helppage) {
    AniIndicator1 = addbusyindicator();
}

void TlandregForm::addscorebox(QVBoxLayout* panel) {
    indvarLabel = new QLabel(this);
    panel->addWidget(indvarLabel);
    scoreSpin = new QDoubleSpinBox(this);
    scoreSpin->setDecimals(3);
    // A wide provisional range; aftertables() narrows it to the data after each computation.
    scoreSpin->setRange(-1e9, 1e9);
    panel->addWidget(scoreSpin);
    // Without a finished computation there are no slopes to predict from, and during one they may
    // be changing, so the box is ignored in both cases.
    connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] {
        if (computed && !processing)
            updatedeformation();
    });
}

void TlandregForm::execute() {
    if (processing)
        return;
    // The block is held locally until every check has passed, so a refused selection leaves the
    // window's current data and drawings intact.
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    if (!checkshape(selection->numrows, selection->numcolumns))
        return;
    // The means are filled into a copy; the selection keeps its missing cells, and both versions
    // are handed over. The test for a constant variable has to use the imputed copy, as that is
    // what the regression sees.
    TarrayDD imputed = selection->arr;
    meanimpute(imputed);
    // A constant independent variable is refused before the window's data are replaced.
    if (landreg::constantx(imputed, selection->numrows)) {
        showerror(QStringLiteral("Zero variance on X"));
        return;
    }
    takeselection(std::move(selection), std::move(imputed));
    // Column names count from 0 while the data columns count from 1, so this is the name of column
    // 1.
    indvarLabel->setText(QString::fromStdString(orgarr->colnames[0]));
    // The processing state covers the whole computation: it turns away a second execute() and
    // silences the score box. The indicator and the close button are restored before it ends.
    beginprocessing();
    AniIndicator1->show();
    closeButton->setEnabled(false);
    compute();
    AniIndicator1->hide();
    closeButton->setEnabled(true);
    endprocessing();
    if (error == 0)
        show();
}

// Column 1 is the independent variable, leaving N - 1 predicted coordinates. The score is rounded
// to single precision before it is used.
TarrayD TlandregForm::displacedcoords() const {
    return landreg::predicted(slopes, intercepts, N - 1, static_cast<float>(scoreSpin->value()));
}

void TlandregForm::aftertables() {
    range = landreg::scorerange(arr, M);
    {
        // Blocked signals keep the new score from redrawing against the old meanshape. The range
        // is set before the value, because the box clamps a value to the range in force.
        const QSignalBlocker block(scoreSpin);
        scoreSpin->setRange(range.lo, range.hi);
        scoreSpin->setSingleStep(range.increment);
        scoreSpin->setValue(range.score);
    }
    // The reference shape must be ready before builddeformation(), which draws from it.
    meanshape = landreg::predicted(slopes, intercepts, N - 1, range.score);
    builddeformation();
}

// The 2D window.

TlandlinregForm::TlandlinregForm(QWidget* owner) : TlandregForm(owner, QStringLiteral("landlinreg.htm")) {
    QVBoxLayout* Panel3 = nullptr;
    PaintBox2 = addgraphpage(TabControl1, QStringLiteral("Deformations"), Panel3);
    builddeformcontrols(this, Panel3, [this] {
        if (computed && !processing)
            columnsplot2();
    });
    addscorebox(Panel3);
    resize(547, 409);
}

// One independent column plus xy pairs makes an odd count: 7 columns are 3 landmarks, 6 are
// refused. The size is tested first, so 2 columns get the message about the minimum.
bool TlandlinregForm::checkshape(int rows, int cols) {
    if (rows <= 2 || cols <= 2) {
        showerror(QStringLiteral("At least 3 rows and 3 columns required"));
        return false;
    }
    if (cols % 2 == 0) {
        showerror(QStringLiteral("Odd number of columns required (1 indep. + xy pairs)"));
        return false;
    }
    return true;
}

// first marks the drawing as the one after a computation; columnsplot2() clears it, so later score
// changes pass false.
void TlandlinregForm::builddeformation() {
    first = true;
    columnsplot2();
}

void TlandlinregForm::columnsplot2() {
    if (meanshape.empty())
        return;
    // N is odd here, and the integer division drops the independent column: N = 7 gives k = 3.
    const int k = N / 2;
    const TarrayD target = displacedcoords();
    const std::vector<TarrayD> src = landxy(meanshape, nullptr, 0, k), tgt = landxy(target, nullptr, 0, k);
    Tland2ddeform options = deformoptions(0, false);
    options.vectorcolor = 0xFF808080;
    options.vectorwidth = 3;
    // The rectangle is kept in four members, copied into rect for the call and back afterwards, so
    // that the next drawing starts from what this one left.
    Tlandgridrect rect{xstart, xend, ystart, yend};
    drawland2ddeform(PaintBox2, src, tgt, k, options, first, rect);
    xstart = rect.xstart;
    xend = rect.xend;
    ystart = rect.ystart;
    yend = rect.yend;
    first = false;
}

// The 3D window.

Tlandlinreg3dForm::Tlandlinreg3dForm(QWidget* owner) : TlandregForm(owner, QStringLiteral("landlinreg3d.htm")) {
    landscene::Tsceneoptions options;
    options.scale = landscene::Tscalerule::unwidenedbound;
    options.greyspheres = false;
    deformations = new Tlanddeformpage(TabControl1, options);
    TabControl1->addTab(deformations, QStringLiteral("Deformations"));
    addscorebox(deformations->options);
    // Evaluated at each call, so the page gets the shape for the score shown at that time.
    deformations->displaced = [this] { return landscene::shapefrom(displacedcoords(), (N - 1) / 3); };
    connectcopy3d(this, TabControl1, deformations);
    resize(555, 440);
}

bool Tlandlinreg3dForm::checkshape(int rows, int cols) {
    // Four columns are the least that hold the independent variable and one xyz triple.
    if (!(rows > 2 && cols > 3)) {
        showerror(QStringLiteral("At least 3 rows and 4 columns required"));
        return false;
    }
    return true;
}

// Builds the scene around the mid-range shape, with no links when there is no main window to take
// polygons from.
void Tlandlinreg3dForm::builddeformation() {
    deformations->plotpoints(landscene::shapefrom(meanshape, (N - 1) / 3),
                             mainForm ? mainForm->landmarkpolygons : Tlandmarkpolygons());
}

void Tlandlinreg3dForm::updatedeformation() { deformations->setsticksize(); }
