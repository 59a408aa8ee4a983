/*
 * Turns two selected columns into a fitted curve with its parameters, intervals and graph.
 * execute() reads the pairs and their ranges, selects the first model and calls compute(), which
 * also runs when the model, "Zero constant" or "95% confidence" changes. compute() stores a
 * successful fit in fitcode, fitzero and fit, runs bootstrap() if asked, and ends in
 * columnsplot(). That order matters, because bootstrap() and columnsplot() read the stored fit and
 * not the widgets. The flags fitted and hasband tell columnsplot() which stored results may be
 * drawn.
 */
#include "analyses/model/nonlinearUnit.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

QString nlnum(double v) { return formatg(v, 5); }

// " + v" or " - |v|".
QString nlsigned(double v, bool positiveplus) {
    // The sign becomes the operator, so the number itself is printed without one: -3 with
    // positiveplus false gives " - 3" and not " + -3".
    return positiveplus ? QStringLiteral(" + ") + nlnum(v) : QStringLiteral(" - ") + nlnum(-v);
}

// A small picture of the shape of each model for the list.
QIcon nlmodelpicture(int code) {
    const int w = 48, h = 32;
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 1.5));
    // Indexed by model code, each row holding a, b, c, d chosen to show the typical shape for x up
    // to 1. The quadratic 4x² - 4x + 1, for example, has its minimum 0 at x = 0.5, the middle of
    // the picture. A new model needs a row here.
    static const Tnlparams shapes[nlmodelcount] = {
        {1, 0, 0, 0},   {4, -4, 1, 0},  {1, 2, 0, 0},   {0.05, 3, 0, 0},   {1, 0.95, 5, 0},
        {1, 0.2, 0, 0}, {1, 50, 10, 0}, {1, -6, -8, 0}, {1, 0.5, 0.12, 0}, {1, 0.5, 4, 0},
    };
    QPainterPath path;
    double lo = 1e300, hi = -1e300;
    double v[41];
    for (int i = 0; i <= 40; ++i) {
        // The 41 samples run from x = 0.02 to x = 1. Starting above 0 matters for Hill, whose
        // equation divides by x.
        v[i] = funcs(code, shapes[code], 0.02 + 0.98 * i / 40.0, false);
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    for (int i = 0; i <= 40; ++i) {
        // Scales the curve into a 3 pixel margin, with y turned over because pixels count
        // downwards: lo lands at 29 and hi at 3. A flat curve has hi - lo = 0 and is divided by 1
        // instead, which puts it on the bottom edge.
        const QPointF pt(3 + (w - 6) * i / 40.0, h - 3 - (h - 6) * (v[i] - lo) / (hi - lo > 0 ? hi - lo : 1));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    painter.drawPath(path);
    return QIcon(pm);
}

} // namespace

// Builds the text term by term, writing the sign of many parameters as an operator. A code outside
// 0 to 9 leaves just "y = ".
QString nlequation(int code, const Tnlparams& p, bool zero) {
    const double a = p.a, b = p.b, c = p.c, d = p.d;
    QString s = QStringLiteral("y = ");
    switch (code) {
    case 0:
        s += nlnum(a) + "x";
        if (!zero && b != 0)
            s += nlsigned(b, b > 0);
        break;
    case 1:
        s += nlnum(a) + "x^2";
        if (b != 0)
            s += nlsigned(b, b > 0) + "x";
        if (!zero)
            s += nlsigned(c, c > 0);
        break;
    case 2:
        s += nlnum(a) + "x^" + nlnum(b);
        if (!zero)
            s += nlsigned(c, c > 0);
        break;
    case 3:
        s += nlnum(a) + "*exp(" + nlnum(b) + "x)";
        if (!zero)
            s += nlsigned(c, c > 0);
        break;
    case 4:
        s += nlnum(a) + "*(1 " + (b > 0 ? "- " + nlnum(b) : "+ " + nlnum(-b)) + "*exp(-" + nlnum(c) + "x))";
        break;
    case 5:
        s += nlnum(a) + "x / (" + nlnum(b) + " + x)";
        break;
    // Both signs are resolved here: b = 50 and c = 10 give "(1 + 50*exp(-10x))", while a negative
    // c turns the exponent into "+|c|x".
    case 6:
        s += nlnum(a) + " / (1 " + (b > 0 ? "+ " + nlnum(b) : "- " + nlnum(-b)) + "*exp(" +
             (c > 0 ? "-" + nlnum(c) : "+" + nlnum(-c)) + "x))";
        break;
    case 7:
        s += nlnum(a) + "*exp(" + nlnum(b) + "*exp(" + nlnum(c) + "x))";
        break;
    // The printed number is c squared, so the sign of c does not show: c = 0.12 appears as
    // 2*0.0144.
    case 8:
        s +=
            nlnum(a) + "*exp(-((x " + (b > 0 ? "- " + nlnum(b) : "+ " + nlnum(-b)) + ")^2) / (2*" + nlnum(c * c) + "))";
        break;
    case 9:
        // The baseline d is always part of the Hill model, also with "Zero constant".
        s += nlnum(d) + " + (" + nlnum(a) + "-" + nlnum(d) + ") / (1+(" + nlnum(b) + "/x)^" + nlnum(c) + ")";
        break;
    default:
        break;
    }
    return s;
}

TnonlinearForm::TnonlinearForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Nonlinear fit"), QStringLiteral("nonlinearfit.htm")) {
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    PaintBox1 = addgraphpane(row, 504, 457);
    auto* panel = new QVBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("<b>Function</b>"), body));
    TMSFMXTableView1 = new QListWidget(body);
    TMSFMXTableView1->setIconSize(QSize(48, 32));
    TMSFMXTableView1->setFixedWidth(220);
    // Items are added in code order, so the list row is the model code that compute() passes on.
    // Sorting or filtering the list would break this.
    for (int code = 0; code < nlmodelcount; ++code) {
        auto* item = new QListWidgetItem(nlmodelpicture(code), QString::fromLatin1(nlmodels[code].caption) + "\n" +
                                                                   QString::fromLatin1(nlmodels[code].description));
        TMSFMXTableView1->addItem(item);
    }
    panel->addWidget(TMSFMXTableView1, 1);
    auto* footer = new QLabel(QStringLiteral("scroll and select on the right"), body);
    footer->setStyleSheet(QStringLiteral("color: gray"));
    panel->addWidget(footer);
    zeroCheck = new QCheckBox(QStringLiteral("Zero constant"), body);
    confCheck = new QCheckBox(QStringLiteral("95% confidence"), body);
    labelsCheck = new QCheckBox(QStringLiteral("Labels"), body);
    panel->addWidget(zeroCheck);
    panel->addWidget(confCheck);
    panel->addWidget(labelsCheck);
    auto* grid = new QGridLayout;
    const char* const names[4] = {"a:", "b:", "c:", "d:"};
    for (int i = 0; i < 4; ++i) {
        captions[i] = new QLabel(QString::fromLatin1(names[i]), body);
        valuelabels[i] = new QLabel(body);
        intervallabels[i] = new QLabel(body);
        valuelabels[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        intervallabels[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        intervallabels[i]->hide();
        grid->addWidget(captions[i], i, 0);
        grid->addWidget(valuelabels[i], i, 1);
        grid->addWidget(intervallabels[i], i, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("Akaike IC:"), body), 4, 0);
    akaikeLabel = new QLabel(body);
    akaikeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(akaikeLabel, 4, 1, 1, 2);
    panel->addLayout(grid);
    warningLabel = new QLabel(body);
    warningLabel->setWordWrap(true);
    warningLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    warningLabel->hide();
    panel->addWidget(warningLabel);
    row->addLayout(panel);
    setpane(body);

    ProgressBar1 = addprogressbar(helpButton);

    // Connected last, when the widgets that compute() and columnsplot() use all exist. "Labels"
    // only redraws the stored fit; the other three controls fit again.
    connect(TMSFMXTableView1, &QListWidget::currentRowChanged, this, [this] { compute(); });
    connect(zeroCheck, &QCheckBox::toggled, this, [this] { compute(); });
    connect(confCheck, &QCheckBox::toggled, this, [this] { compute(); });
    connect(labelsCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(800, 540);
}

void TnonlinearForm::execute() {
    if (processing)
        return;
    // A refused selection leaves the window with its previous pairs.
    if (!readxyselection(pairs))
        return;
    // Taken once from the full data and handed to every fit and to the bootstrap, and also used as
    // the span of the drawn curve.
    ranges = nlranges(pairs.x, pairs.y, pairs.N);
    // The stored fit belongs to the previous pairs. If the first fit of the new ones is refused,
    // this keeps columnsplot() from drawing the old curve over them.
    fitted = false;
    hasband = false;
    // The first fit is always Linear.
    {
        // Without the blocker a change of row would call compute() through the signal and the call
        // below would fit a second time. The explicit call is needed anyway, since no signal comes
        // when row 0 is already current.
        const QSignalBlocker block(TMSFMXTableView1);
        TMSFMXTableView1->setCurrentRow(0);
    }
    compute();
    show();
}

// "Labels" stays enabled during a bootstrap, since it only redraws the fit already stored.
void TnonlinearForm::setbusy(bool busy) {
    TMSFMXTableView1->setEnabled(!busy);
    closeButton->setEnabled(!busy);
    confCheck->setEnabled(!busy);
    // A fit started from "Zero constant" inside a running bootstrap would disturb it.
    zeroCheck->setEnabled(!busy);
}

void TnonlinearForm::compute() {
    if (pairs.N == 0 || processing)
        return;
    err = 0;
    // currentRow() is -1 when nothing is selected, which then counts as Linear.
    const int code = std::max(0, TMSFMXTableView1->currentRow());
    const bool zero = zeroCheck->isChecked();
    for (int i = 1; i < 4; ++i) {
        captions[i]->show();
        valuelabels[i]->show();
    }
    const Tnlfitresult r = nonlinearfit(code, pairs.x, pairs.y, pairs.N, zero, ranges);
    // A refusal is shown to the user, while a bare error code ends the call silently. Both return
    // before the stored fit is touched, so a later redraw still has a matching model, "Zero
    // constant" and parameters.
    if (!r.message.empty()) {
        err = r.err;
        showerror(QString::fromStdString(r.message));
        return;
    }
    if (r.err != 0) {
        err = r.err;
        return;
    }
    fitcode = code;
    fitzero = zero;
    fit = r.p;
    fitted = true;
    // Cleared before the bootstrap starts, because the old band belongs to the previous fit and
    // "Labels" can cause a redraw while the replicates are running.
    hasband = false;
    // Which parameters the model shows: b unless Linear through the origin, c for codes 1 to 4 and
    // 6 to 9 unless the constant of codes 1 to 3 is dropped, d for Hill.
    const bool shown[4] = {true, !(code == 0 && zero), code != 0 && code != 5 && !(zero && code >= 1 && code <= 3),
                           code == 9};
    const double values[4] = {fit.a, fit.b, fit.c, fit.d};
    for (int i = 0; i < 4; ++i) {
        captions[i]->setVisible(shown[i]);
        valuelabels[i]->setVisible(shown[i]);
        if (shown[i])
            valuelabels[i]->setText(nlnum(values[i]));
    }
    warningLabel->setText(r.calllimit ? QStringLiteral("The fit stopped at the call limit before converging")
                                      : QString());
    warningLabel->setVisible(r.calllimit);
    if (confCheck->isChecked())
        bootstrap();
    else
        for (QLabel* l : intervallabels)
            l->hide();
    bool defined = false;
    const double aic = nlakaike(code, fit, pairs.x, pairs.y, pairs.N, zero, defined);
    // The correction term divides by N - k - 1, so a model with k = 3 shows "NA" for 4 pairs and a
    // number from 5 pairs on.
    akaikeLabel->setText(defined ? nlnum(aic) : QStringLiteral("NA"));
    columnsplot();
}

// Needs fitcode, fitzero and fit already set by compute(). On failure hasband stays false, and
// compute() goes on to show the Akaike value and the curve without a band.
void TnonlinearForm::bootstrap() {
    // Each way out has to call setbusy(false) again, or the list, the check boxes and the close
    // button stay disabled.
    setbusy(true);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    beginprocessing();
    boot = nlbootstrap(fitcode, pairs.x, pairs.y, pairs.N, fitzero, ranges, fit, [this](int percent) {
        ProgressBar1->setValue(percent);
        // Keeps the window repainting, but also lets user events run in the middle of the
        // bootstrap. The disabled controls and the tests of processing in execute() and compute()
        // guard against a nested fit.
        QApplication::processEvents();
    });
    ProgressBar1->hide();
    endprocessing();
    if (boot.failed) {
        // No interval or band from an incomplete set of replicates.
        for (QLabel* l : intervallabels)
            l->hide();
        showerror(QStringLiteral("Bootstrapping failed"));
        setbusy(false);
        return;
    }
    hasband = true;
    const double p[4] = {fit.a, fit.b, fit.c, fit.d}, lo[4] = {boot.lo.a, boot.lo.b, boot.lo.c, boot.lo.d},
                 hi[4] = {boot.hi.a, boot.hi.b, boot.hi.c, boot.hi.d};
    for (int i = 0; i < 4; ++i) {
        QLabel* l = intervallabels[i];
        // The percentiles change places: p = 2 with lo = 1.5 and hi = 3 gives (1, 2.5).
        l->setText(QStringLiteral("(") + formatg(nlintervallo(p[i], hi[i]), 4) + ", " +
                   formatg(nlintervalhi(p[i], lo[i]), 4) + ")");
        // isHidden() reports only an explicit hide. On the first fit the window is not yet shown,
        // so isVisible() would be false for every label and no interval would appear.
        l->setVisible(!valuelabels[i]->isHidden());
    }
    setbusy(false);
}

void TnonlinearForm::columnsplot() {
    if (!fitted)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc.get();
    grc->title = nlequation(fitcode, fit, fitzero);
    grc->xlabeltext = pairs.xname;
    grc->ylabeltext = pairs.yname;
    updatescale(grc);
    TarrayD cx(nlcurvepoints + 1, 0.0), cy(nlcurvepoints + 1, 0.0);
    for (size_t i = 1; i <= nlcurvepoints; ++i) {
        // 200 points make 199 steps, so i = 1 gives minx and i = 200 gives maxx exactly at the
        // ends of the data. Element 0 is unused, as the vectors are 1-based.
        cx[i] = ranges.minx + (ranges.maxx - ranges.minx) * static_cast<double>(i - 1) / 199.0;
        cy[i] = funcs(fitcode, fit, cx[i], fitzero);
    }
    addpolyline(grc, cx, cy, 1, 0xFFFF0000, TStrokeDash::Solid, false);
    // The check box alone is not enough: it is also on while a bootstrap is running or after one
    // has failed, when boot holds no band for this fit.
    if (confCheck->isChecked() && hasband) {
        addpolyline(grc, boot.curvex, boot.conflo, 1, 0xFF0000FF, TStrokeDash::Solid, false);
        addpolyline(grc, boot.curvex, boot.confhi, 1, 0xFF0000FF, TStrokeDash::Solid, false);
    }
    addsymbolpoints(grc, pairs.x, pairs.y, 1, pairs.symbols, pairs.colours, false);
    addlabels(grc, pairs.x, pairs.y, 0xFF0000FF, pairs.names, labelsCheck->isChecked(), false);
    autoscale(grc, true, true);
    PaintBox1->showplot();
}
