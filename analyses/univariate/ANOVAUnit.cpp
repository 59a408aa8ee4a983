/*
 * Runs several-sample tests on the selected columns and shows the results on the pages of one
 * window. execute reads and checks the selection, then anova and kruskal compute the results and
 * keep in members what later redraws need: resvals and resmeans for the residual plot, the two
 * Tukey p tables, and the pairwise rank results. The control handlers only format or draw from
 * those members, so a changed choice repeats no test. anovaOK gates the residual plot and Tukey's
 * p values, while the rank tests are shown even when the ANOVA is refused.
 */
#include "analyses/univariate/ANOVAUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/univariate/onewayanova.h"
#include "analyses/univariate/pairtables.h"
#include "analyses/univariate/unitexts.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/distributions.h"
#include "numlib/normality.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

// The values are the item positions in ComboBox1, which columnsplot compares with currentIndex, so
// both must be changed together.
enum Tresidualplot { normalprobability = 0, residualsvsmeans = 1, histogram = 2 };

} // namespace

// Builds the pages first and connects the signals last, so that presetting a control calls no
// handler. For example, setRange(1, 1000) lifts the spin box from 0 to 1, which would otherwise
// already ask for a plot.
TANOVAForm::TANOVAForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Several-sample tests"), QStringLiteral("anova.htm")) {
    TabControl1 = new QTabWidget(this);
    anova_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(anova_HTMLText, QStringLiteral("One-way ANOVA"));

    auto* residualpage = new QWidget(TabControl1);
    auto* row = new QHBoxLayout(residualpage);
    PaintBox1 = addgraphpane(row);
    auto* side = new QVBoxLayout;
    row->addLayout(side);
    ComboBox1 = new QComboBox(residualpage);
    ComboBox1->addItems(
        {QStringLiteral("Normal probability"), QStringLiteral("Residuals vs means"), QStringLiteral("Histogram")});
    side->addWidget(ComboBox1);
    const auto labelled = [&](const QString& caption, QWidget* control) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, residualpage));
        line->addWidget(control);
        side->addLayout(line);
    };
    binsSpin = new QSpinBox(residualpage);
    binsSpin->setRange(1, 1000);
    labelled(QStringLiteral("Bins:"), binsSpin);
    startEdit = new QLineEdit(residualpage);
    labelled(QStringLiteral("Start:"), startEdit);
    endEdit = new QLineEdit(residualpage);
    labelled(QStringLiteral("End:"), endEdit);
    normalCheck = new QCheckBox(QStringLiteral("Fit normal"), residualpage);
    kernelCheck = new QCheckBox(QStringLiteral("Kernel density"), residualpage);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), residualpage);
    for (QCheckBox* c : {normalCheck, kernelCheck, flipCheck})
        side->addWidget(c);
    WLabel = new QLabel(residualpage);
    pLabel = new QLabel(residualpage);
    labelled(QStringLiteral("Shapiro-Wilk W:"), WLabel);
    labelled(QStringLiteral("p(normal)"), pLabel);
    // "Graph settings" belongs to this page.
    buttonpanel->removeWidget(graphsetButton);
    graphsetButton->setParent(residualpage);
    side->addWidget(graphsetButton);
    side->addStretch(1);
    TabControl1->addTab(residualpage, QStringLiteral("Residuals"));

    ComboBox2 = new QComboBox;
    ComboBox2->addItems({QStringLiteral("Lund-Lund 1983"), QStringLiteral("Copenhaver-Holland 1988")});
    ComboBox2->setCurrentIndex(1);
    TMSFMXGrid1 = addgridpage(TabControl1, QStringLiteral("Tukey's pairwise"),
                              {new QLabel(QStringLiteral("Tukey's Q below the diagonal, p(same) above the diagonal. "
                                                         "Significant comparisons are pink.")),
                               ComboBox2});
    kruskal_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(kruskal_HTMLText, QStringLiteral("Kruskal-Wallis"));
    mannwhitCombo = pairmodecombo(nullptr, QStringLiteral("Mann-Whitney U"));
    TMSFMXGrid2 = addgridpage(TabControl1, QStringLiteral("Mann-Whitney pairwise"), {mannwhitCombo});
    dunnsCombo = pairmodecombo(nullptr, QStringLiteral("z statistic"));
    TMSFMXGrid3 = addgridpage(TabControl1, QStringLiteral("Dunn's post hoc"), {dunnsCombo});
    settabs(TabControl1);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    connect(binsSpin, &QSpinBox::valueChanged, this, [this] { columnsplot(); });
    for (QCheckBox* c : {normalCheck, kernelCheck, flipCheck})
        connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
    connect(startEdit, &QLineEdit::textChanged, this, [this] { startEditChange(startEdit, startbin); });
    connect(endEdit, &QLineEdit::textChanged, this, [this] { startEditChange(endEdit, endbin); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { filltukey(); });
    connect(mannwhitCombo, &QComboBox::currentIndexChanged, this, [this] { fillmannwhit(); });
    connect(dunnsCombo, &QComboBox::currentIndexChanged, this, [this] { filldunns(); });
    resize(740, 480);
}

std::vector<TarrayD> TANOVAForm::samples() const {
    std::vector<TarrayD> s;
    for (const TcolumnP& c : columns->columnlist)
        s.push_back(presentvalues(*c));
    return s;
}

// Needs the arrays stored by a successful anova. They count from 1, and slot 0 stays 0.0 as
// filler: a value of 7 in a sample with mean 5 gives a residual of 2. Callers may sort the
// returned copy without disturbing resvals.
TarrayD TANOVAForm::residuals() const {
    TarrayD r(resvals.size(), 0.0);
    for (size_t i = 1; i < r.size(); ++i)
        r[i] = resvals[i] - resmeans[i];
    return r;
}

// The new columns stay in a local until all checks have passed, so a refused selection leaves the
// earlier samples and results in place.
void TANOVAForm::execute() {
    TcolumnsP selected;
    if (!readcolumns(selected, true))
        return;
    if (selected->numcolumns == 0) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    if (selected->numcolumns < 2) {
        showerror(QStringLiteral("Need at least two columns or groups for ANOVA"));
        return;
    }
    columns = std::move(selected);

    // anova and kruskal come before the fill functions, because they write the table headers and
    // store the values those functions read. kruskal does not look at anovaOK, so the rank tables
    // are filled either way.
    anovaOK = anova();
    kruskal();
    fillmannwhit();
    filldunns();
    if (anovaOK) {
        filltukey();
        TarrayD r = residuals();
        const int N = static_cast<int>(r.size()) - 1;
        numbins = optimalbins(r);
        // The default histogram limits are the smallest and largest residual, searched from
        // element 1 to leave out the filler.
        startbin = *std::min_element(r.begin() + 1, r.end());
        endbin = *std::max_element(r.begin() + 1, r.end());
        residualcontrols(true);
        {
            // Without the blockers each setText would reach startEditChange, which would replace
            // the exact bound by what the formatted text reads back as, and redraw the plot. The
            // block ends with this scope, so the user's own edits are heard again.
            const QSignalBlocker b1(startEdit), b2(endEdit), b3(binsSpin);
            startEdit->setText(g4(startbin));
            endEdit->setText(g4(endbin));
            binsSpin->setValue(numbins);
        }
        // The Shapiro-Wilk test works on ordered values. Only this local copy is sorted;
        // columnsplot fetches its own residuals in sample order.
        heapsort(N, r);
        bool init = false;
        // The weights of W are antisymmetric, so only half of them are held: 15 residuals give N /
        // 2 = 7 and a vector of 9 slots.
        TarrayD a(static_cast<size_t>(N / 2) + 2);
        double w = 0, pw = 0;
        swilk(init, r, N, N, N / 2, a, w, pw, 0);
        WLabel->setText(g4(w));
        pLabel->setText(g4(pw));
    } else {
        residualcontrols(false);
        WLabel->setText(QStringLiteral("N/A"));
        pLabel->setText(QStringLiteral("N/A"));
        anova_HTMLText->setmarkup(QStringLiteral("ANOVA failed"));
    }
    columnsplot();
    show();
}

// Covers the bin entries only. columnsplot sets them again by plot type, but it returns before
// that step when the ANOVA failed, so disabling them here stays in force.
void TANOVAForm::residualcontrols(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{startEdit, endEdit, binsSpin})
        w->setEnabled(enable);
}

bool TANOVAForm::anova() {
    const std::vector<TarrayD> s = samples();
    const Tonewayanova a = onewayanova(s);
    if (a.failure == Tanovafailure::toofew) {
        showerror(QStringLiteral("More than one value must be given in each sample"));
        return false;
    }
    if (a.failure == Tanovafailure::novariance) {
        showerror(QStringLiteral("Sample contains all equal values (no variance)"));
        return false;
    }
    resmeans = a.resmeans;
    resvals = a.resvals;
    const double permp = permtest(s, a.F, a.M, anovapermutations);
    const auto levenep = [](const Tlevene& t) { return t.defined ? g4(t.p) : QStringLiteral("N/A"); };
    // The x positions in the rows must match those in the header line. The permutation heading is
    // appended to the within-groups row, which has no F or p, and its value stands below it in the
    // total row. The total adds both parts: 15 values in 3 samples give 2 + 12 = 14 = N - 1
    // degrees of freedom.
    const QString text =
        QStringLiteral("<b>Test for equal means</b><br><br>") +
        QStringLiteral("<b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square<ind x=\"350\"><i>F</i>"
                       "<ind x=\"450\"><i>p</i> (same)</b><br>") +
        markuprow(QStringLiteral("Between groups:"),
                  {{100, g6(a.SSB)}, {200, QString::number(a.dfB)}, {250, g6(a.MSB)}, {350, g4(a.F)}, {450, g4(a.p)}}) +
        QStringLiteral("<br>") +
        markuprow(QStringLiteral("Within groups:"),
                  {{100, g6(a.SSW)}, {200, QString::number(a.dfW)}, {250, g6(a.MSW)}}) +
        ind(450) + QStringLiteral("<b>Permutation <i>p</i> (n=99999)</b><br>") +
        markuprow(QStringLiteral("Total:"),
                  {{100, g6(a.SSB + a.SSW)}, {200, QString::number(a.N - 1)}, {450, g4(permp)}}) +
        QStringLiteral("<br><br><b>Components of variance (only for random effects):</b><br>") +
        markuprow(QStringLiteral("Var(group):"), {{100, g6(a.vargroup)}}) + ind(200) +
        QStringLiteral("<b>Var(error):</b>") + ind(300) + g6(a.varerror) + ind(400) + QStringLiteral("<b>ICC:</b>") +
        ind(450) + g6(a.icc) + QStringLiteral("<br><br>") +
        markuprow(QStringLiteral("<i>omega</i><sup>2</sup>:"), {{100, g4(a.omega2)}}) + QStringLiteral("<br><br>") +
        QStringLiteral("<b>Levene\u00B4s test for homogeneity of variance, from means<ind x=\"350\"><i>p</i> "
                       "(same):</b>") +
        ind(450) + levenep(a.levene.means) + QStringLiteral("<br>") +
        QStringLiteral("<b>Levene\u00B4s test, from medians<ind x=\"350\"><i>p</i> (same):</b>") + ind(450) +
        levenep(a.levene.medians) + QStringLiteral("<br><br>") +
        QStringLiteral("<b>Welch <i>F</i> test in the case of unequal variances:</b> <i>F</i>=") + g4(a.Fwelch) +
        QStringLiteral(", df=") + g4(a.dfwelch) + QStringLiteral(", <i>p</i>=") + g4(a.pwelch);
    anova_HTMLText->setmarkup(text);

    QStringList names;
    for (const TcolumnP& c : columns->columnlist)
        names << QString::fromStdString(c->name);
    // Names and Q values depend on the data alone and are written once here; filltukey later
    // rewrites just the p values when the algorithm changes.
    writepairheaders(TMSFMXGrid1, names);
    writetukeyQ(TMSFMXGrid1, a.tukey, a.k);
    lundP = a.tukey.lundP;
    copenhaverP = a.tukey.copenhaverP;
    return true;
}

// After a failed ANOVA the stored p tables may be empty or belong to an earlier selection, so the
// combo box must not reach them.
void TANOVAForm::filltukey() {
    if (!anovaOK)
        return;
    writetukeyP(TMSFMXGrid1, ComboBox2->currentIndex() == 0 ? lundP : copenhaverP,
                static_cast<int>(columns->columnlist.size()));
}

bool TANOVAForm::kruskal() {
    const Tkruskal r = kruskalwallis(samples());
    const QString text =
        QStringLiteral(
            "<b>Kruskal-Wallis test for equal medians</b><br><br><b><i>H</i> (<i>chi</i><sup>2</sup>):</b>") +
        ind(150) + g4(r.H) + QStringLiteral("<br><b><i>H<sub>c</sub></i> (tie corrected):</b>") + ind(150) + g4(r.Hc) +
        QStringLiteral("<br><b><i>p</i> (same):</b>") + ind(150) + g4(r.p) + QStringLiteral("<br><br>") +
        (r.p < significancelevel ? QStringLiteral("There is a significant difference between sample medians<br>")
                                 : QStringLiteral("There is no significant difference between sample medians<br>"));
    kruskal_HTMLText->setmarkup(text);
    dunns = r.dunn;
    mannwhits = r.mannwhit;
    QStringList names;
    for (const TcolumnP& c : columns->columnlist)
        names << QString::fromStdString(c->name);
    writepairheaders(TMSFMXGrid2, names);
    writepairheaders(TMSFMXGrid3, names);
    return true;
}

void TANOVAForm::fillmannwhit() {
    if (columns)
        fillpairtable(TMSFMXGrid2, mannwhits, mannwhitCombo->currentIndex(), 15);
}

void TANOVAForm::filldunns() {
    if (columns)
        fillpairtable(TMSFMXGrid3, dunns, dunnsCombo->currentIndex(), 4);
}

// Runs at every change of the text. While parsedecimal refuses a half-typed number, the bound and
// the picture stay as they are.
void TANOVAForm::startEditChange(QLineEdit* edit, double& bin) {
    double v = 0;
    if (!parsedecimal(edit->text(), v))
        return;
    bin = v;
    columnsplot();
}

void TANOVAForm::columnsplot() {
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc.get();
    const bool flip = flipCheck->isChecked();
    grc->flipaxes = flip;
    if (!anovaOK) {
        // Nothing is drawn: the picture of earlier samples goes.
        PaintBox1->bitmap.fill(Qt::white);
        PaintBox1->update();
        return;
    }
    // A fresh copy in sample order. Only the normal probability branch sorts it; the plot against
    // means needs the original order to pair r[i] with resmeans[i].
    TarrayD r = residuals();
    const int N = static_cast<int>(r.size()) - 1;
    const int type = ComboBox1->currentIndex();
    for (QWidget* w : std::initializer_list<QWidget*>{startEdit, endEdit, binsSpin, kernelCheck, normalCheck})
        w->setEnabled(type == histogram);
    if (type == normalprobability) {
        grc->xlabeltext = QStringLiteral("Normal order statistic medians");
        grc->ylabeltext = QStringLiteral("Residual");
        heapsort(N, r);
        TarrayD x(r.size(), 0.0);
        // filliben gives the median probability of the i-th of N ordered uniform values and
        // norminv turns it into a normal quantile, so normal residuals fall near a straight line.
        // With N = 15, the middle value i = 8 has probability 0.5 and x = 0.
        for (int i = 1; i <= N; ++i)
            x[i] = norminv(filliben(i, N));
        bool line = true;
        // A zero spread on either axis gives no usable slope, so the line is dropped, but the dots
        // are still drawn.
        if (vecstd(x) == 0.0) {
            showerror(QStringLiteral("Zero variance on X"));
            line = false;
        }
        if (vecstd(r) == 0.0) {
            showerror(QStringLiteral("Zero variance on Y"));
            line = false;
        }
        if (line) {
            // The slope is the ratio of the standard deviations (reduced major axis), not a
            // least-squares slope, and the line passes through both means. With deviations 2 and 1
            // and both means 0, b = 2 and a = 0, so x1 = -1.5 gives y1 = -3.
            const double b = vecstd(r) / vecstd(x), a = vecmean(r) - b * vecmean(x);
            const double x1 = x[1], x2 = x[N], y1 = a + b * x1, y2 = a + b * x2;
            if (flip)
                addline(grc, 1, 0xFFFF0000, TStrokeDash::Solid, y1, x1, y2, x2, -1);
            else
                addline(grc, 1, 0xFFFF0000, TStrokeDash::Solid, x1, y1, x2, y2, -1);
        }
        adddots(grc, x, r, 0xFF000000, flip);
    } else if (type == residualsvsmeans) {
        grc->xlabeltext = QStringLiteral("Group means");
        grc->ylabeltext = QStringLiteral("Residual");
        adddots(grc, resmeans, r, 0xFF000000, flip);
    } else {
        grc->xlabeltext = QStringLiteral("Residual");
        grc->ylabeltext = QStringLiteral("Frequency");
        // The spin box limits the count to 1 to 1000: a suggested 1500 would have become 1000 in
        // execute. The limits come from the members, not from the edit texts.
        numbins = binsSpin->value();
        addhistogram(grc, r, 0, 1, 0xFF0000FF, numbins, startbin, endbin, normalCheck->isChecked(),
                     kernelCheck->isChecked(), flip, false, false);
    }
    autoscale(grc, true, true);
    PaintBox1->showplot();
}
