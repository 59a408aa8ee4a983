/*
 * Runs the selection dialog and draws the triplot for windows that supply their own computation.
 * execute reads the block, asks for the number of constraining columns, stores the accepted data
 * and counts, and hands over to the virtual compute. The flag computed joins the two halves: the
 * display controls redraw only while it is true, and the window's compute has to set it once its
 * results are in place. scatplot asks the window for each coordinate and so knows nothing of the
 * method behind it.
 */
#include "analyses/ordination/constrainedform.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

constexpr TAlphaColor constrainedblue = 0xFF0000FF;
constexpr TAlphaColor constrainedgreen = 0xFF008000;
constexpr TAlphaColor constrainedblack = 0xFF000000;

} // namespace

// Builds the scatter tab only. The column of controls is left open, without its final stretch, so
// that a derived constructor can add its own before calling addscoretables.
TconstrainedForm::TconstrainedForm(QWidget* owner, const Tconstrainedtexts& t)
    : TordinationForm(owner, t.caption, t.helppage), texts(t) {
    tabs = new QTabWidget(this);
    auto* scatter = new QWidget(tabs);
    auto* row = new QHBoxLayout(scatter);
    PaintBox1 = addgraphpane(row, t.width, t.height);
    decorations = new QVBoxLayout;
    row->addLayout(decorations);
    const auto combo = [&](const QString& caption) {
        decorations->addWidget(new QLabel(caption, scatter));
        auto* c = new QComboBox(scatter);
        decorations->addWidget(c);
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // The combos are also filled and changed while no result exists, when there are no
            // coordinates to fetch.
            if (computed)
                scatplot();
        });
        return c;
    };
    pc1Combo = combo(QStringLiteral("X axis:"));
    pc2Combo = combo(QStringLiteral("Y axis:"));
    const auto check = [&](const QString& caption, bool ticked) {
        auto* c = new QCheckBox(caption, scatter);
        c->setChecked(ticked);
        decorations->addWidget(c);
        return c;
    };
    rowCheck = check(QStringLiteral("Row (site) dots"), true);
    rowlabelsCheck = check(QStringLiteral("Row labels"), true);
    grouplabelsCheck = check(QStringLiteral("Group labels"), false);
    ellipseCheck = check(QStringLiteral("95% ellipses"), false);
    convexCheck = check(QStringLiteral("Convex hulls"), false);
    dotCheck = check(QStringLiteral("Column (sp.) dots"), true);
    labelCheck = check(QStringLiteral("Column labels"), true);
    triplotCheck = check(t.triplotcaption, t.triplotticked);
    scalingCheck = check(QStringLiteral("Scaling Type 2"), false);
    triplotSpin = ampspin(t.spincaption, t.spinmax);
    // These boxes change only what is drawn; the scaling box below also changes the scores, so it
    // refills the table as well.
    for (QCheckBox* c :
         {rowCheck, rowlabelsCheck, grouplabelsCheck, ellipseCheck, convexCheck, dotCheck, labelCheck, triplotCheck})
        redrawon(c);
    redrawon(scalingCheck, true);
    redrawon(triplotSpin);
    tabs->addTab(scatter, QStringLiteral("Scatter plot"));
}

// A window must call this before its first fillgrid1, because the grid pointers are null until
// then.
void TconstrainedForm::addscoretables() {
    decorations->addStretch(1);
    TMSFMXGrid1 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Scores"));
    TMSFMXGrid2 = new TresultGrid(tabs);
    TMSFMXGrid2->setfixed(0, 1);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Eigenvalues"));
}

// The spin box is not connected here; the caller passes it to redrawon.
QDoubleSpinBox* TconstrainedForm::ampspin(const QString& caption, double max) {
    decorations->addWidget(new QLabel(caption, this));
    auto* spin = new QDoubleSpinBox(this);
    spin->setRange(0.5, max);
    spin->setSingleStep(0.5);
    spin->setDecimals(1);
    spin->setValue(1.0);
    decorations->addWidget(spin);
    return spin;
}

void TconstrainedForm::redrawon(QCheckBox* check, bool table) {
    connect(check, &QCheckBox::toggled, this, [this, table] {
        if (!computed)
            return;
        scatplot();
        if (table)
            fillgrid1();
    });
}

void TconstrainedForm::redrawon(QDoubleSpinBox* spin) {
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this] {
        if (computed)
            scatplot();
    });
}

QString TconstrainedForm::numbertext(double v, int digits) {
    return std::isfinite(v) ? formatg(v, digits, 2) : QStringLiteral("NA");
}

// There are two separate outcomes: the result of the base call tells whether this object may still
// be used, and ok whether the work succeeded.
bool TconstrainedForm::runbusy(std::initializer_list<QWidget*> controls,
                               const std::function<bool(const constrained::Tprogress&)>& work) {
    bool ok = false;
    // Returns before err is written, as the window may no longer exist.
    if (!TordinationForm::runbusy(controls, work, ok))
        return false;
    if (!ok)
        err = 1;
    return ok;
}

// Each early return before arr is assigned leaves arr, counts and the axis lists as they were.
void TconstrainedForm::execute() {
    if (processing)
        return;
    err = 0;
    // Keeps the display controls idle while data, counts and results are being replaced.
    computed = false;
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    QString text;
    // An empty entry is treated like a cancelled dialog, without a message.
    if (!inputquery(texts.dialogcaption, texts.prompt, text) || text.isEmpty())
        return;
    int32_t m = 0;
    if (!readinteger(text, m))
        return;
    constrained::Tcounts c;
    switch (constrained::splitcounts(*selection, m, c)) {
    case constrained::Tsplit::misplaced:
        showerror(texts.mysteryerror);
        return;
    case constrained::Tsplit::toosmall:
        showerror(texts.sizeerror);
        return;
    case constrained::Tsplit::ok:
        break;
    }
    // Data, counts and axis lists change together from here on, since the plot combines all of
    // them.
    arr = std::move(selection);
    counts = c;
    numaxes = axescount(c);
    QStringList items;
    for (int k = 1; k <= numaxes; ++k)
        items << QStringLiteral("Axis %1").arg(k);
    for (QComboBox* combo : {pc1Combo, pc2Combo}) {
        // Clearing and refilling change the current index, which would otherwise signal each time.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
    }
    selectaxiscombosquietly(pc1Combo, pc2Combo);
    show();
    // Pending events run during the computation and may destroy the window. The guarded pointer
    // then becomes null, and err must not be read.
    QPointer<TconstrainedForm> self(this);
    compute();
    if (!self)
        return;
    if (err != 0) {
        // Without arr, scatplot returns at once, so a failed run cannot be plotted.
        freearray(arr);
        hide();
    }
}

void TconstrainedForm::scatplot() {
    if (!arr || pc1Combo->count() == 0)
        return;
    grcontext* grc = startcentredplot(PaintBox1);
    // Combo entries count from 0 and axes from 1: the first entry is axis 1.
    const int kx = pc1Combo->currentIndex() + 1, ky = pc2Combo->currentIndex() + 1;
    grc->xlabeltext = QStringLiteral("Axis %1").arg(kx);
    grc->ylabeltext = QStringLiteral("Axis %1").arg(ky);
    const int P = counts.P, M = counts.M;
    if (dotCheck->isChecked() || labelCheck->isChecked()) {
        // One element more than P, because index 0 stays unused.
        TarrayD x(static_cast<size_t>(P) + 1, 0.0), y(static_cast<size_t>(P) + 1, 0.0);
        for (int j = 1; j <= P; ++j) {
            x[j] = speciescoord(j, kx);
            y[j] = speciescoord(j, ky);
        }
        if (dotCheck->isChecked())
            adddots(grc, x, y, constrainedblue, false);
        // The names of all columns are passed, so M is given as the offset past the constraining
        // variables.
        addlabelsoffset(grc, x, y, constrainedblue, qstrings(arr->colnames), M, labelCheck->isChecked(), false);
    }
    if (rowCheck->isChecked() || rowlabelsCheck->isChecked()) {
        const int rows = siterows();
        TarrayD x(static_cast<size_t>(rows) + 1, 0.0), y(static_cast<size_t>(rows) + 1, 0.0);
        for (int i = 1; i <= rows; ++i) {
            x[i] = sitecoord(i, kx);
            y[i] = sitecoord(i, ky);
        }
        if (rowCheck->isChecked())
            addsymbolpoints(grc, x, y, 1, qstrings(arr->rowsymbols), arr->rowcolors, false);
        addlabels(grc, x, y, constrainedblack, qstrings(arr->rownames), rowlabelsCheck->isChecked(), false);
        // Ellipses, hulls and group labels use the site coordinates computed in this block, so
        // they appear only while row dots or row labels are on.
        addgroupshapes(grc, x, y, *arr, ellipseCheck->isChecked(), convexCheck->isChecked(),
                       grouplabelsCheck->isChecked());
    }
    if (triplotCheck->isChecked()) {
        const double t = triplotSpin->value();
        for (int a = 1; a <= M; ++a) {
            // The amplitude lengthens all arrows alike and keeps their directions: a correlation
            // of 0.8 at amplitude 2.5 ends at 2.0.
            const double ex = arrowcoord(a, kx) * t, ey = arrowcoord(a, ky) * t;
            // An end that is not finite cannot be placed; that variable is left out and the others
            // are still drawn.
            if (!std::isfinite(ex) || !std::isfinite(ey))
                continue;
            addline(grc, 1, constrainedgreen, TStrokeDash::Solid, 0, 0, ex, ey, -1);
            addtext(grc, 1, constrainedblue, QString::fromStdString(arr->colnames[static_cast<size_t>(a - 1)]), true,
                    ex, ey);
        }
    }
    // Comes after everything has been added, so that the axes can take in all of it.
    autoscale(grc, true, true);
    PaintBox1->showplot();
}
