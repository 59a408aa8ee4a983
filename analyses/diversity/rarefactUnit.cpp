/*
 * Turns a selected block of counts into rarefaction curves and presents them as a plot and a
 * table. Data flows one way: execute() takes the block and calls compute(), which fills rf, and
 * columnsplot() and fillgrid() then read rf through value() and sd(). Changing the index, the
 * confidence type or the sample only redraws from rf, while the step check box computes it anew.
 * The flag computed keeps the handlers from reading rf before it is filled. Samples and points
 * count from 1 in rf, but column names count from 0.
 */
#include "analyses/diversity/rarefactUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/diversity/divform.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "graphics/graphticks.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

namespace {

// The values are the item positions in indexCombo, and columnsplot() also uses them to pick an
// axis title, so the enum, the combo items and the titles array must keep the same order.
enum Trarefindex { riRichness, riExpH, riInvD, riShannon };
// These are the item positions in confCombo; sd() and the tests for error limits compare the
// current index with them.
enum Trarefconf { rcNone, rcConditional, rcUnconditional };

constexpr TAlphaColor rarefblack = 0xFF000000, rarefred = 0xFFFF0000, rarefblue = 0xFF0000FF;

} // namespace

TrarefactForm::TrarefactForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Individual rarefaction"), QStringLiteral("rarefaction.htm")) {
    TabControl1 = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    // The labels and combos made below are parented to the widget that holds the side layout,
    // which then owns them.
    QWidget* sidewidget = side->parentWidget();
    const auto combo = [&](const char* label, const QStringList& items) {
        side->addWidget(new QLabel(QString::fromLatin1(label), sidewidget));
        auto* c = new QComboBox(sidewidget);
        c->addItems(items);
        side->addWidget(c);
        return c;
    };
    sampleCombo = combo("Sample", {});
    indexCombo = combo("Index", {QStringLiteral("Richness S"), QStringLiteral("Shannon exp(H)"),
                                 QStringLiteral("Simpson 1/D"), QStringLiteral("Shannon H")});
    confCombo = combo("95% confidence",
                      {QStringLiteral("None"), QStringLiteral("Conditional"), QStringLiteral("Unconditional")});
    confCombo->setCurrentIndex(rcConditional);
    oneNCheck = new QCheckBox(QStringLiteral("Plot for smallest N"), sidewidget);
    CheckBox1 = new QCheckBox(QStringLiteral("Step by one"), sidewidget);
    side->addWidget(oneNCheck);
    side->addWidget(CheckBox1);
    TMSFMXGrid1 = divsigmapage(TabControl1, gridCombo);
    settabs(TabControl1);

    connect(sampleCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            columnsplot();
    });
    connect(confCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed) {
            columnsplot();
            fillgrid();
        }
    });
    connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            fillgrid();
    });
    // Standard errors exist for richness alone, so another index forces both error choices to None
    // and locks them. fillgrid() relies on this, as it does not test the index itself. Going back
    // to richness unlocks the two combos but leaves them at None.
    connect(indexCombo, &QComboBox::currentIndexChanged, this, [this] {
        const bool richness = indexCombo->currentIndex() == riRichness;
        {
            // Without the blockers, each forced change would run its own handler and redraw before
            // the state is complete; the single redraw follows below.
            const QSignalBlocker b1(confCombo), b2(gridCombo);
            if (!richness) {
                confCombo->setCurrentIndex(rcNone);
                gridCombo->setCurrentIndex(2);
            }
            confCombo->setEnabled(richness);
            gridCombo->setEnabled(richness);
        }
        if (computed) {
            columnsplot();
            fillgrid();
        }
    });
    // The step changes the subsample sizes themselves, so the curves must be computed again. The
    // test is on arr because a block is all that compute() needs.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        if (arr)
            compute();
    });
    connect(oneNCheck, &QCheckBox::toggled, this, [this] {
        // The plot at the smallest N puts all samples side by side, so choosing one sample has no
        // effect there.
        sampleCombo->setEnabled(!oneNCheck->isChecked());
        if (computed)
            columnsplot();
    });
    resize(620, 440);
}

void TrarefactForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (selected->numrows <= 2) {
        showerror(QStringLiteral("More than two rows must be given"));
        return;
    }
    // The block is taken over only after the checks, so a cancelled or refused selection leaves
    // the former data and results in place.
    arr = std::move(selected);
    M = arr->numcolumns;
    countsn = arr->numrows;
    computed = false;
    {
        const QSignalBlocker b1(sampleCombo), b2(oneNCheck);
        sampleCombo->clear();
        // "All" takes position 0, which makes the combo index of a named sample equal to its
        // number from 1 in rf.
        sampleCombo->addItem(QStringLiteral("All"));
        for (int s = 0; s < M; ++s)
            sampleCombo->addItem(QString::fromStdString(arr->colnames[static_cast<size_t>(s)]));
        sampleCombo->setCurrentIndex(0);
        // With one sample there is nothing to compare at a common size, so the option is cleared
        // and locked.
        if (M == 1)
            oneNCheck->setChecked(false);
        oneNCheck->setEnabled(M > 1);
        sampleCombo->setEnabled(!oneNCheck->isChecked());
    }
    compute();
    show();
}

void TrarefactForm::compute() {
    const int64_t Nmax = rarefnmax(arr->arr, countsn, M);
    bool stepbyone = CheckBox1->isChecked();
    // A step of one gives one point for each individual of the largest sample, so Nmax serves as
    // the number of points in the size test.
    if (stepbyone && rareftoolarge(Nmax, M)) {
        showerror(QStringLiteral("Too many points for Step by one"));
        // Unchecking the box would otherwise fire its toggled handler and start a second compute()
        // inside this one.
        const QSignalBlocker blocker(CheckBox1);
        CheckBox1->setChecked(false);
        stepbyone = false;
    }
    rarefaction(arr->arr, countsn, M, rarefstep(Nmax, stepbyone), rf);
    computed = true;
    columnsplot();
    fillgrid();
}

// Both k and s count from 1, and k must not pass veclens[s]: entries beyond a sample's own points
// are 0, which would read as real values, or as minus infinity for Shannon H.
double TrarefactForm::value(size_t k, size_t s) const {
    switch (indexCombo->currentIndex()) {
    case riExpH:
        return rf.hrfv[k][s];
    case riInvD:
        return rf.drfv[k][s];
    case riShannon:
        // Shannon H is not stored but recovered from exp(H); a stored 7.389 gives about 2.
        return std::log(rf.hrfv[k][s]);
    default:
        return rf.rfv[k][s];
    }
}

double TrarefactForm::sd(size_t k, size_t s) const {
    switch (confCombo->currentIndex()) {
    case rcConditional:
        return rf.sdv[k][s];
    case rcUnconditional:
        return rf.sdvopen[k][s];
    default:
        return 0.0;
    }
}

void TrarefactForm::columnsplot() {
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc;
    const int index = indexCombo->currentIndex();
    // Both combos must agree before limits are drawn; the same flag decides whether the axis title
    // mentions them.
    const bool limits = index == riRichness && confCombo->currentIndex() != rcNone;
    static const char* const titles[] = {"", "Shannon exp(H)", "Simpson 1/D", "Shannon H"};
    grc->ylabeltext = index != riRichness ? QString::fromLatin1(titles[index])
                      : limits            ? QStringLiteral("Taxa S (95% confidence)")
                                          : QStringLiteral("Taxa S");
    updatescale(grc);
    if (oneNCheck->isChecked()) {
        // Point 0 is not a real point, so K = 0 means there is no common size: the title then
        // shows N=0 and nothing is plotted.
        const auto K = static_cast<size_t>(rf.smallestindx);
        grc->title = QStringLiteral("Rarefaction to N=") + QString::number(K > 0 ? rf.nv[K] : 0);
        grc->xlabels = true;
        grc->M = M;
        auto names = std::make_unique<QStringList>();
        for (int s = 0; s < M; ++s)
            names->append(QString::fromStdString(arr->colnames[static_cast<size_t>(s)]));
        grc->xlabelstringlist = std::move(names);
        grc->xlabeltext.clear();
        if (K > 0) {
            TarrayD y(static_cast<size_t>(M) + 1, MISSING);
            for (int s = 1; s <= M; ++s)
                y[static_cast<size_t>(s)] = value(K, static_cast<size_t>(s));
            addindexdots(grc, y, 1, rarefblack, false);
            addindexline(grc, y, 1, rarefblack, TStrokeDash::Solid, false);
            if (limits)
                for (int s = 1; s <= M; ++s) {
                    // The 95% limits are 1.96 standard deviations to either side: with v = 30 and
                    // a deviation of 2 the bar runs from 26.08 to 33.92. A deviation of 0 gets no
                    // bar.
                    const double v = y[static_cast<size_t>(s)], e = 1.96 * sd(K, static_cast<size_t>(s));
                    if (e > 0.0)
                        addvertbarline(grc, 0, rarefblack, TStrokeDash::Solid, v - e, v + e, s);
                }
        }
        autoscale(grc, true, true);
        // Samples stand at x = 1 to M, so this range leaves one unit free at both ends; four
        // samples give an axis from 0 to 5. It is set after autoscale() so that these values
        // stand.
        grc->xscalestart = 0;
        grc->xscaleend = M + 1;
    } else {
        grc->xlabels = false;
        grc->xlabeltext = QStringLiteral("Specimens");
        const int chosen = sampleCombo->currentIndex(); // 0 is "All"
        grc->title = chosen > 0 ? sampleCombo->currentText() : QString();
        TAlphaColor colours[24];
        defaultcolors(colours);
        const bool one = chosen > 0 || M == 1;
        for (int s = 1; s <= M; ++s) {
            if (chosen > 0 && s != chosen)
                continue;
            const auto S = static_cast<size_t>(s);
            const auto len = static_cast<size_t>(rf.veclens[S]);
            // Index 0 is unused, hence one entry more than the number of points. Each curve has
            // its own length because a sample cannot be rarefied beyond its own N.
            TarrayD x(len + 1), y(len + 1), lo(len + 1), hi(len + 1);
            for (size_t k = 1; k <= len; ++k) {
                x[k] = static_cast<double>(rf.nv[k]);
                y[k] = value(k, S);
                const double e = 1.96 * sd(k, S);
                lo[k] = y[k] - e;
                hi[k] = y[k] + e;
            }
            // A lone curve is red with blue limits, whereas several curves share their colour with
            // their limits to stay distinguishable. The remainder keeps the index within 0 to 23,
            // so sample 25 repeats the colour of sample 1.
            const TAlphaColor line = one ? rarefred : colours[s % 24];
            const TAlphaColor band = one ? rarefblue : colours[s % 24];
            addpolyline(grc, x, y, 2, line, TStrokeDash::Solid, false);
            if (limits) {
                addpolyline(grc, x, lo, 2, band, TStrokeDash::Solid, false);
                addpolyline(grc, x, hi, 2, band, TStrokeDash::Solid, false);
            }
            // The name goes one individual to the left of the curve's last point. An empty curve
            // has no such point and gets no name.
            if (!one && len > 0)
                addtext(grc, 1, rarefblue, QString::fromStdString(arr->colnames[S - 1]), true, x[len] - 1, y[len]);
        }
        autoscale(grc, false, true);
    }
    PaintBox1->showplot();
}

void TrarefactForm::fillgrid() {
    const bool errors = gridCombo->currentIndex() != 2 && confCombo->currentIndex() != rcNone;
    // The table shows one or two standard deviations as chosen in gridCombo, independent of the
    // 1.96 used in the plot.
    const double factor = gridCombo->currentIndex() == 1 ? 2.0 : 1.0;
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setrowcount(static_cast<int>(rf.P) + 1);
    TMSFMXGrid1->setcolcount(errors ? 2 * M + 1 : M + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Samp size"));
    const QString errhead = factor == 2.0 ? QStringLiteral("Std.err 2s") : QStringLiteral("Std.err 1s");
    for (int s = 1; s <= M; ++s) {
        // With errors each sample takes two columns, the value at 2s - 1 and its error at 2s, so
        // sample 3 fills columns 5 and 6; without them sample s is column s.
        const int c = errors ? 2 * s - 1 : s;
        TMSFMXGrid1->setcell(c, 0, QString::fromStdString(arr->colnames[static_cast<size_t>(s - 1)]));
        if (errors)
            TMSFMXGrid1->setcell(c + 1, 0, errhead);
    }
    for (int64_t k = 1; k <= rf.P; ++k) {
        const auto K = static_cast<size_t>(k);
        const int row = static_cast<int>(k);
        TMSFMXGrid1->setcell(0, row, QString::number(rf.nv[K]));
        for (int s = 1; s <= M; ++s) {
            const auto S = static_cast<size_t>(s);
            // Cells past the end of a shorter sample stay blank instead of showing the filler
            // zeros of rf.
            if (k > rf.veclens[S])
                continue;
            const int c = errors ? 2 * s - 1 : s;
            TMSFMXGrid1->setcell(c, row, divformat(value(K, S), 6));
            if (errors)
                TMSFMXGrid1->setcell(c + 1, row, divformat(factor * sd(K, S), 6));
        }
    }
    TMSFMXGrid1->endupdate();
}
