/*
 * Runs the mixture window: it reads one column, fits the groups, fills two tables and draws the
 * histogram with a curve per group. The values are held twice, in a vector that the fit sorts and
 * in a copy in column order for the assignment table. A change of model or group number refits and
 * redraws, whereas the bin and display controls redraw with the parameters already found. Drawing
 * also writes the bin settings back into their controls, so their signals must not start another
 * drawing.
 */
#include "analyses/model/mixtureUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/model/smoothpanes.h"
#include "app/graphpane.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TmixtureForm::TmixtureForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Mixture analysis"), QStringLiteral("mixture.htm")) {
    TabControl1 = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    PaintBox1->setMinimumSize(390, 345);
    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Distributions"), this), 0, 0, 1, 2);
    modelCombo = new QComboBox(this);
    // The order must follow Tmixdistribution, since compute turns the index into the model code by
    // adding 1.
    modelCombo->addItems({"Normal", "Exponential", "Poisson"});
    options->addWidget(modelCombo, 1, 0, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Groups:"), this), 2, 0);
    groupSpin = new QSpinBox(this);
    groupSpin->setRange(1, 8);
    groupSpin->setValue(2);
    options->addWidget(groupSpin, 2, 1);
    options->addWidget(new QLabel(QStringLiteral("Log lk.hood:"), this), 3, 0);
    lhoodLabel = new QLabel(this);
    options->addWidget(lhoodLabel, 3, 1);
    options->addWidget(new QLabel(QStringLiteral("Akaike IC:"), this), 4, 0);
    akaLabel = new QLabel(this);
    options->addWidget(akaLabel, 4, 1);
    for (QLabel* l : {lhoodLabel, akaLabel})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    kdeCheck = new QCheckBox(QStringLiteral("Kernel density"), this);
    options->addWidget(kdeCheck, 5, 0, 1, 2);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), this);
    options->addWidget(flipCheck, 6, 0, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Bins:"), this), 7, 0);
    binsSpin = new QSpinBox(this);
    binsSpin->setRange(1, 1000);
    options->addWidget(binsSpin, 7, 1);
    options->addWidget(new QLabel(QStringLiteral("Start:"), this), 8, 0);
    startEdit = new QLineEdit(this);
    options->addWidget(startEdit, 8, 1);
    options->addWidget(new QLabel(QStringLiteral("End:"), this), 9, 0);
    endEdit = new QLineEdit(this);
    options->addWidget(endEdit, 9, 1);
    startEdit->setFixedWidth(80);
    endEdit->setFixedWidth(80);
    side->addLayout(options);
    TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("Numbers"), 0);
    TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("Assignments"), 1);
    settabs(TabControl1);

    // Both controls can be changed before a column has been read; the test of sample_size makes
    // that harmless.
    const auto recompute = [this] {
        if (sample_size == 0)
            return;
        compute();
        columnsplot();
    };
    connect(modelCombo, &QComboBox::currentIndexChanged, this, recompute);
    connect(groupSpin, &QSpinBox::valueChanged, this, recompute);
    connect(kdeCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    // The member holds the bin count used for drawing, and the spin box is set from it again at
    // the end of columnsplot.
    connect(binsSpin, &QSpinBox::valueChanged, this, [this](int v) {
        numbins = v;
        columnsplot();
    });
    // Text that does not parse, such as a half-typed number, leaves the bound and the plot as they
    // are.
    const auto bound = [this](double& field, const QString& text) {
        double v = 0;
        if (!parsedecimal(text, v))
            return;
        field = v;
        columnsplot();
    };
    // textEdited is emitted for typing but not for setText, so columnsplot can rewrite both fields
    // without being called again.
    connect(startEdit, &QLineEdit::textEdited, this, [this, bound](const QString& t) { bound(startbin, t); });
    connect(endEdit, &QLineEdit::textEdited, this, [this, bound](const QString& t) { bound(endbin, t); });
    resize(680, 470);
}

void TmixtureForm::execute() {
    TcolumnsP selected;
    if (!readcolumns(selected, false))
        return;
    if (selected->numcolumns != 1) {
        showerror(QStringLiteral("One column must be selected"));
        return;
    }
    const Tcolumn& column = *selected->columnlist[0];
    if (!(column.n > 4)) {
        showerror(QStringLiteral("More than 4 values must be given"));
        return;
    }
    // The column is taken over after both checks, so a rejected selection leaves the displayed
    // analysis intact.
    columns = std::move(selected);
    const Tcolumn& c = *columns->columnlist[0];
    // Values start at index 1 of vec, but positions is filled from index 0: value r has its place
    // in the column at positions[r - 1]. Missing values are skipped in both.
    vec.assign(1, 0.0);
    positions.clear();
    for (int i = 1; i <= c.nall; ++i)
        if (!ismissing(c.vec[static_cast<size_t>(i)])) {
            vec.push_back(c.vec[static_cast<size_t>(i)]);
            positions.push_back(i);
        }
    sample_size = static_cast<int>(vec.size()) - 1;
    // The copy has to be made before compute, because mixturecompute sorts vec. The assignment
    // table would otherwise put values beside the wrong row names.
    vecorg = vec;
    compute();
    numbins = optimalbins(vec);
    // Clears bounds typed for an earlier column, so that the new histogram does not inherit them.
    startbin = endbin = MISSING;
    columnsplot();
    show();
}

// Takes the group number and model from the controls, fits, and refills both tables. The caller
// redraws the plot afterwards, as columnsplot reads the parameters stored here.
void TmixtureForm::compute() {
    groups = groupSpin->value();
    a = modelCombo->currentIndex() + 1;
    // Earlier values stay in the positions that remain; new positions are 0.
    for (TarrayD* v : {&pk, &mk, &sk})
        v->resize(static_cast<size_t>(groups + 1), 0.0);
    const Tmixresult r = mixturecompute(vec, sample_size, groups, a, pk, mk, sk);
    failed = r.failed;
    if (failed) {
        showerror(QStringLiteral("Mixture analysis failed - distribution is too far from model"));
        lhoodLabel->setText(QStringLiteral("-"));
        akaLabel->setText(QStringLiteral("-"));
    } else {
        lhoodLabel->setText(formatg(r.logl, 4));
        // With few values and many groups N - k - 1 is not positive and the criterion is
        // undefined, so a dash takes its place.
        akaLabel->setText(r.aicdefined ? formatg(r.aicc, 4) : QStringLiteral("-"));
    }
    fillgrid();
}

void TmixtureForm::fillgrid() {
    const int g = groups;
    const bool normal = a == mixnormal;
    TresultGrid* t = TMSFMXGrid1;
    t->beginupdate();
    t->clear();
    // The exponential and Poisson models have no separate deviation, hence two columns instead of
    // three.
    t->setcolcount(normal ? 3 : 2);
    t->setrowcount(g + 1);
    t->setcell(0, 0, QStringLiteral("Prob"));
    t->setcell(1, 0, QStringLiteral("Mean"));
    if (normal)
        t->setcell(2, 0, QStringLiteral("Stdev"));
    for (int i = 1; i <= g; ++i) {
        const auto k = static_cast<size_t>(i);
        t->setcell(0, i, formatg(pk[k], 5));
        t->setcell(1, i, formatg(mk[k], 5));
        if (normal)
            t->setcell(2, i, formatg(sk[k], 5));
    }
    t->endupdate();

    // Names are looked up through the stored positions, which keeps them right when missing values
    // were skipped.
    const Tcolumnrowattributes rows = columnrowattributes(*columns, *columns->columnlist[0], positions);
    TresultGrid* s = TMSFMXGrid2;
    s->beginupdate();
    s->clear();
    // One column for the row name, one per group and one for the best group.
    s->setcolcount(g + 2);
    s->setrowcount(sample_size + 1);
    for (int i = 1; i <= g; ++i)
        s->setcell(i, 0, QStringLiteral("Group ") + QString::number(i));
    s->setcell(g + 1, 0, QStringLiteral("Max group"));
    for (int r = 1; r <= sample_size; ++r) {
        const double x = vecorg[static_cast<size_t>(r)];
        s->setcell(0, r, rows.names[r - 1]);
        int best = 1;
        double bestvalue = 0;
        for (int i = 1; i <= g; ++i) {
            const auto k = static_cast<size_t>(i);
            // This is proportion times density, not a probability: the values of a row need not
            // add up to 1, but they can be compared between groups.
            const double v = mixdensity(a, pk[k], mk[k], sk[k], x);
            s->setcell(i, r, formatg(v, 4));
            // Group 1 is taken unconditionally as the first candidate. The strict comparison gives
            // ties to the lower number: 0.2, 0.3, 0.3 selects group 2.
            if (i == 1 || v > bestvalue) {
                best = i;
                bestvalue = v;
            }
        }
        s->setcell(g + 1, r, QString::number(best));
    }
    s->endupdate();
}

// Draws in a fixed order: the histogram, a scaling to it, then the curves, which are sampled over
// the axis range that this scaling leaves. Finally the bin settings in use go back into the
// controls.
void TmixtureForm::columnsplot() {
    if (sample_size == 0)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc.get();
    const bool flip = flipCheck->isChecked();
    grc->xlabeltext = flip ? QStringLiteral("Frequency") : QString();
    grc->ylabeltext = flip ? QString() : QStringLiteral("Frequency");
    updatescale(grc);
    addhistogram(grc, vec, 0, 1, 0, numbins, startbin, endbin, false, kdeCheck->isChecked(), flip, false, false);
    autoscale(grc, true, true);
    // The histogram's area, from the same bins, scales the curves.
    const double c = startbin, d = endbin;
    // Equal bounds or no bins would make the bin width 0 or undefined, so the curves are left out
    // then.
    const int B = numbins;
    if (d != c && B > 0) {
        int counted = 0;
        for (int i = 1; i <= sample_size; ++i) {
            // With bounds 0 and 10 and 5 bins, 3 gives trunc(1.5) + 1 = bin 2. The value 10 gives
            // 6 and is folded into bin 5, so that the upper bound belongs to the last bin. Values
            // outside the bins do not add to the area.
            double j = std::trunc((vec[static_cast<size_t>(i)] - c) * B / (d - c)) + 1;
            if (j == B + 1)
                j = B;
            if (j >= 1 && j <= B)
                ++counted;
        }
        // Bin width times counted values: 30 values in bins of width 2 give 60. A density
        // integrates to 1, so this factor brings the curves to the height of the frequencies.
        const double area = (d - c) / B * counted;
        // When the axes are flipped the values run along y, so the sampling range comes from that
        // axis.
        const double lo = flip ? grc->yscalestart : grc->xscalestart, hi = flip ? grc->yscaleend : grc->xscaleend;
        TarrayD tx(101, 0.0), ty(101, 0.0);
        for (int i = 1; i <= groups; ++i) {
            const auto k = static_cast<size_t>(i);
            // A normal group without spread has no curve.
            if (a == mixnormal && !(sk[k] * sk[k] > 0))
                continue;
            for (int p = 1; p <= 100; ++p) {
                const auto q = static_cast<size_t>(p);
                tx[q] = lo + (hi - lo) * (p - 1) / 100;
                // The proportion is already part of mixdensity, so each group's curve covers its
                // share of the histogram's area.
                ty[q] = area * mixdensity(a, pk[k], mk[k], sk[k], tx[q]);
            }
            addpolyline(grc, tx, ty, 1, 0xFFFF0000, TStrokeDash::Solid, flip);
        }
    }
    autoscale(grc, false, false);
    PaintBox1->showplot();
    // Without the blocker, a changed value would emit valueChanged and enter columnsplot again.
    // The two edit fields need none, as they are connected to textEdited.
    const QSignalBlocker b1(binsSpin);
    binsSpin->setValue(numbins);
    startEdit->setText(formatg(startbin, 4));
    endEdit->setText(formatg(endbin, 4));
}
