/*
 * Reads counts or percentages, checks them, hands them to the functions of proportions.h and turns
 * the returned numbers into markup, a grid or a graph. Three of the windows work in execute(),
 * which reads the selected array and shows the window once its checks have passed; the
 * single-proportion window takes typed values and computes on a button click. The calculations
 * divide by row totals and N without testing them, so the checks here must come first. Only the
 * multiple-proportion window keeps its data in members between calls, because its check boxes
 * redraw from them.
 */
#include "analyses/univariate/proportionforms.h"

#include <cmath>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/univariate/proportions.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

constexpr TAlphaColor opaqueblack = 0xFF000000;

// A real number with the given significant digits; "NA" where it is not defined.
QString propnumber(double v, int digits) { return std::isfinite(v) ? formatg(v, digits, 2) : QStringLiteral("NA"); }

} // namespace

TmantelcochranForm::TmantelcochranForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Mantel-Cochran-Haenszel test"), QStringLiteral("mantelcochran.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(420, 260);
}

// Each pair of rows is one 2 x 2 table, so four rows give two tables: rows 1 and 2, then rows 3
// and 4. An early return leaves the previous result text as it was.
void TmantelcochranForm::execute() {
    TmyarrayP arr;
    if (!readarray(arr, false))
        return;
    if (arr->numcolumns != 2 || arr->numrows % 2 != 0) {
        showerror(QStringLiteral("Two columns, and even number of rows required"));
        return;
    }
    // mantelcochran() counts rows from 1, so the vectors get one extra element and slot 0 stays
    // unused.
    TarrayD a(static_cast<size_t>(arr->numrows) + 1, 0.0), b(a.size(), 0.0);
    for (int32_t i = 1; i <= arr->numrows; ++i) {
        a[i] = arr->arr[i][1];
        b[i] = arr->arr[i][2];
        // One missing cell stops the whole test, since a table needs all four of its cells for its
        // totals.
        if (ismissing(a[i]) || ismissing(b[i])) {
            showerror(QStringLiteral("Missing values not supported"));
            return;
        }
    }
    const Tmantelresult r = mantelcochran(a, b, arr->numrows);
    // A statistic that comes back as NaN, such as chi2 when the summed variance is zero, is
    // printed as NA.
    TMSFMXHTMLText1->setmarkup(
        QStringLiteral("<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">%1<br><b><i>p</i> (same)</b>:<ind "
                       "x=\"150\">%2<br><b>Common odds ratio</b>:<ind x=\"150\">%3<br>")
            .arg(propnumber(r.chi2, 5), propnumber(r.p, 5), propnumber(r.oddsratio, 5)));
    show();
}

TriskoddsForm::TriskoddsForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Risk/odds"), QStringLiteral("riskodds.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(440, 340);
}

// The rows are the two groups and column 1 counts the outcome, so the risks compared are a / (a +
// b) and c / (c + d).
void TriskoddsForm::execute() {
    TmyarrayP arr;
    if (!readarray(arr, false))
        return;
    if (arr->numrows != 2 || arr->numcolumns != 2) {
        showerror(QStringLiteral("Exactly 2 rows and 2 columns required"));
        return;
    }
    const double a = arr->arr[1][1], b = arr->arr[1][2], c = arr->arr[2][1], d = arr->arr[2][2];
    // This has to come before the totals are tested, or the missing marker would enter the sums as
    // if it were a count.
    if (ismissing(a) || ismissing(b) || ismissing(c) || ismissing(d)) {
        showerror(QStringLiteral("Missing values not allowed for risk/odds analysis"));
        return;
    }
    // riskodds() divides by both row totals, so each must be above zero. A single zero cell is
    // still accepted: rows 0 5 and 3 7 have totals 5 and 10.
    if (a + b <= 0 || c + d <= 0) {
        showerror(QStringLiteral("All-zero rows not allowed"));
        return;
    }
    // With non-negative counts, an empty column makes both risks 0 or both 1, and the pooled
    // standard error would then be 0.
    if (a + c == 0 || b + d == 0) {
        showerror(QStringLiteral("All-zero columns not allowed"));
        return;
    }
    const Triskoddsresult r = riskodds(a, b, c, d);
    const auto v = [](double x) { return propnumber(x, 5); };
    const auto lim = [](double x) { return propnumber(x, 4); };
    // All strings go into one arg() call, which fills the markers in a single pass, so inserted
    // text is not searched for markers again.
    QString s = QStringLiteral("<b>Risk difference:</b><ind x=\"150\">%1<br><b>95% confidence:</b><ind "
                               "x=\"150\">[%2 .. %3]<br>")
                    .arg(v(r.rd), lim(r.rdlow), lim(r.rdhigh));
    s += QStringLiteral("<b><i>z pooled:</i></b><ind x=\"150\">%1<br><b><i>p</i> (same):</b><ind x=\"150\">%2<br>")
             .arg(v(r.zpooled), v(r.ppooled));
    s += QStringLiteral("<b><i>z unpooled:</i></b><ind x=\"150\">%1<br><b><i>p</i> (same):</b><ind "
                        "x=\"150\">%2<br><hr><br>")
             .arg(v(r.zunpooled), v(r.punpooled));
    // When c is 0 the risk ratio has a zero divisor, so the ratio, its limits, z and p print as
    // NA, while the risk difference above is still a number.
    s += QStringLiteral("<b>Risk ratio:</b><ind x=\"150\">%1<br><b>95% confidence:</b><ind x=\"150\">[%2 .. %3]<br>")
             .arg(v(r.rr), lim(r.rrlow), lim(r.rrhigh));
    s += QStringLiteral("<b><i>z:</i></b><ind x=\"150\">%1<br><b><i>p</i> (ratio=1):</b><ind "
                        "x=\"150\">%2<br><hr><br>")
             .arg(v(r.rrz), v(r.rrp));
    s += QStringLiteral("<b>Odds ratio:</b><ind x=\"150\">%1<br><b>95% confidence:</b><ind x=\"150\">[%2 .. %3]<br>")
             .arg(v(r.oddsratio), lim(r.orlow), lim(r.orhigh));
    s += QStringLiteral("<b><i>z:</i></b><ind x=\"150\">%1<br><b><i>p</i> (ratio=1):</b><ind x=\"150\">%2<br>")
             .arg(v(r.orz), v(r.orp));
    TMSFMXHTMLText1->setmarkup(s);
    show();
}

TproportionForm::TproportionForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Single proportion"), QStringLiteral("proportion.htm")) {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* fields = new QGridLayout;
    // Adds one labelled input row to the grid and returns the edit, so that the caller can keep it
    // in a member for reading on a click.
    const auto field = [&](int row, const QString& label, const QString& text) {
        fields->addWidget(new QLabel(label, page), row, 0);
        auto* edit = new QLineEdit(text, page);
        edit->setFixedWidth(90);
        fields->addWidget(edit, row, 1);
        return edit;
    };
    obsEdit = field(0, QStringLiteral("Observed proportion:"), QStringLiteral("0"));
    nEdit = field(1, QStringLiteral("Total sample size N:"), QStringLiteral("0"));
    hypEdit = field(2, QStringLiteral("Hypothetical proportion:"), formatg(0.5, 15));
    tcomputeButton = new QPushButton(QStringLiteral("Compute"), page);
    fields->addWidget(tcomputeButton, 3, 1);
    // The empty third column takes the spare width, which keeps the labels and edits together at
    // the left.
    fields->setColumnStretch(2, 1);
    column->addLayout(fields);
    p_HTMLText = new TresultText(page);
    column->addWidget(p_HTMLText, 1);
    setpane(page);
    connect(tcomputeButton, &QPushButton::clicked, this, [this] { tcomputeButtonClick(); });
    resize(440, 420);
}

// No array is read here: the window opens with an empty result, and the fields keep whatever they
// held before.
void TproportionForm::execute() {
    p_HTMLText->setmarkup(QString());
    show();
}

// Tests the fields in turn and stops at the first bad one. The message replaces the earlier
// results, so no old numbers remain beside a rejected input.
void TproportionForm::tcomputeButtonClick() {
    double pobs = 0, p0 = 0;
    const bool obsok = parsedecimal(obsEdit->text().trimmed(), pobs);
    const bool hypok = parsedecimal(hypEdit->text().trimmed(), p0);
    // Only an optional sign and plain digits count as a sample size, so 12.5 and 1e3 are refused
    // instead of being cut to a whole number.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool nok = false;
    const QString ntext = nEdit->text().trimmed();
    // nok stays false when the pattern does not match, and toInt() clears it when the digits
    // overflow an int, as 3000000000 does. Both cases end in the sample size message below.
    const int32_t n = whole.match(ntext).hasMatch() ? ntext.toInt(&nok) : 0;
    if (!obsok || pobs < 0 || pobs > 1) {
        p_HTMLText->setmarkup(QStringLiteral("Invalid value for observed proportion<br>"));
        return;
    }
    // Both ends are excluded, unlike for the observed proportion, because the standard error of z
    // is sqrt(p0 (1 - p0) / N) and would be 0 there.
    if (!hypok || p0 <= 0 || p0 >= 1) {
        p_HTMLText->setmarkup(QStringLiteral("Invalid value for hypothetical proportion<br>"));
        return;
    }
    if (!nok || n <= 1) {
        p_HTMLText->setmarkup(QStringLiteral("Invalid value for sample size N<br>"));
        return;
    }
    // z and the normal interval use the proportion as typed, but the exact interval uses whole
    // successes: 0.33 with N = 10 gives k = 3, so its limits belong to 3 of 10.
    const Tproportionresult r = proportiontest(pobs, n, p0);
    const auto v = [](double x) { return propnumber(x, 5); };
    const auto lim = [](double x) { return propnumber(x, 4); };
    QString s = QStringLiteral("<b>Observed proportion:</b><ind x=\"170\">%1<br><b><i>N</i> </b>:<ind x=\"170\">%2<br>")
                    .arg(v(pobs))
                    .arg(n);
    s += QStringLiteral("<b>95% conf. interval (exact):</b><ind x=\"170\">(%1 %2)<br>")
             .arg(lim(r.exactlow), lim(r.exacthigh));
    s += QStringLiteral("<b>95% conf. interval (normal):</b><ind x=\"170\">(%1 %2)<br><br>")
             .arg(lim(r.normallow), lim(r.normalhigh));
    s += QStringLiteral("<b>Hypothetical proportion:</b><ind x=\"170\">%1<br><br>").arg(v(p0));
    s += QStringLiteral("<b><i>Z</i> </b>:<ind x=\"170\">%1<br><b><i>p</i> (same)</b>:<ind x=\"170\">%2<br><br>")
             .arg(v(r.z), v(r.p));
    p_HTMLText->setmarkup(s);
}

TmultiplepropForm::TmultiplepropForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Multiple proportion CIs"), QStringLiteral("multipleprop.htm")) {
    TabControl1 = new QTabWidget(this);
    auto* plotpage = new QWidget(TabControl1);
    auto* plotcolumn = new QVBoxLayout(plotpage);
    auto* checks = new QHBoxLayout;
    confidenceCheck = new QCheckBox(QStringLiteral("95% confidence"), plotpage);
    confidenceCheck->setChecked(true);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), plotpage);
    fenceCheck = new QCheckBox(QStringLiteral("Connecting line"), plotpage);
    // The confidence box is checked before its signal is connected, so building the window starts
    // no redraw. A later toggle redraws from the stored vectors without reading the selection
    // again.
    for (QCheckBox* c : {confidenceCheck, flipCheck, fenceCheck}) {
        checks->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
    }
    checks->addStretch(1);
    plotcolumn->addLayout(checks);
    PaintBox1 = addgraphpane(plotcolumn);
    TabControl1->addTab(plotpage, QStringLiteral("Plot"));
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setcolcount(5);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Numbers"));
    settabs(TabControl1);
    resize(480, 470);
}

// Checks everything in a local array first and replaces the members only when all rows have
// passed. A rejected selection therefore leaves the earlier arr, M and vectors consistent for a
// redraw.
void TmultiplepropForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (selected->numcolumns != 2) {
        showerror(QStringLiteral("Two columns (proportions and N) must be selected"));
        return;
    }
    const int32_t m = selected->numrows;
    for (int32_t i = 1; i <= m; ++i) {
        const double pct = selected->arr[i][1], size = selected->arr[i][2];
        // Percentages run from 0 to 100. A missing cell is let through, and its row shows question
        // marks in the grid.
        if (!ismissing(pct) && (pct < 0 || pct > 100)) {
            showerror(QStringLiteral("Illegal proportion (percentage) value"));
            return;
        }
        if (!ismissing(size) && size < 2) {
            showerror(QStringLiteral("Illegal value for sample size N (must be >1)"));
            return;
        }
    }
    arr = std::move(selected);
    M = m;
    N = arr->numcolumns;
    // Every element starts as missing, so a row without a percentage or N needs no further
    // handling. The extra element lets index i match row i of the array.
    propvec.assign(static_cast<size_t>(M) + 1, MISSING);
    lovec.assign(static_cast<size_t>(M) + 1, MISSING);
    hivec.assign(static_cast<size_t>(M) + 1, MISSING);
    nvec.assign(static_cast<size_t>(M) + 1, MISSINGINT);
    for (int32_t i = 1; i <= M; ++i) {
        const double pct = arr->arr[i][1], size = arr->arr[i][2];
        propvec[i] = pct;
        // N loses its fraction, so 20.9 becomes 20, and the cap keeps the conversion within the
        // range of int32_t.
        if (!ismissing(size))
            nvec[i] = static_cast<int32_t>(std::min(std::trunc(size), 2147483646.0));
        // The limits are stored as fractions, while propvec stays in percent. For 25 percent of N
        // = 40, successcount(0.25, 40) gives 10 successes.
        if (!ismissing(pct) && !ismissing(size))
            clopperpearson(successcount(pct * 0.01, nvec[i]), nvec[i], lovec[i], hivec[i]);
    }
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    // Grid row 0 holds the headings, so data row i lands in grid row i and M + 1 rows are needed.
    TMSFMXGrid1->setrowcount(M + 1);
    TMSFMXGrid1->setcolcount(5);
    const QStringList heads{QStringLiteral("Name"), QStringLiteral("Percent"), QStringLiteral("95% CI, lower"),
                            QStringLiteral("95% CI, upper"), QStringLiteral("N")};
    for (int c = 0; c < 5; ++c)
        TMSFMXGrid1->setcell(c, 0, heads[c]);
    const QString unknown = QStringLiteral("?");
    for (int32_t i = 1; i <= M; ++i) {
        // Row names are counted from 0, unlike the data rows.
        TMSFMXGrid1->setcell(0, i, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
        TMSFMXGrid1->setcell(1, i, ismissing(propvec[i]) ? unknown : formatg(propvec[i], 15, 2));
        // clopperpearson() sets both limits together, so testing the lower one is enough.
        const bool limits = !ismissing(lovec[i]);
        TMSFMXGrid1->setcell(2, i, limits ? formatg(lovec[i], 6, 2) : unknown);
        TMSFMXGrid1->setcell(3, i, limits ? formatg(hivec[i], 6, 2) : unknown);
        TMSFMXGrid1->setcell(4, i, nvec[i] == MISSINGINT ? unknown : QString::number(nvec[i]));
    }
    TMSFMXGrid1->endupdate();
    columnsplot();
    show();
}

// Runs after execute() and on every check box toggle. Before the first successful execute() there
// is no array, and a toggle does nothing.
void TmultiplepropForm::columnsplot() {
    if (!arr)
        return;
    const bool flip = flipCheck->isChecked();
    const bool created = PaintBox1->startplot();
    grcontext* grc = PaintBox1->grc.get();
    // The axes are switched on only when startplot() returns true; on other calls this method
    // leaves the setting alone.
    if (created)
        grc->axes = true;
    grc->flipaxes = flip;
    grc->xlabels = true;
    grc->M = M;
    auto labels = std::make_unique<QStringList>();
    for (int32_t i = 1; i <= M; ++i)
        labels->append(QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
    // The context takes ownership of the list, so labels is empty from here on.
    grc->xlabelstringlist = std::move(labels);
    (flip ? grc->xlabeltext : grc->ylabeltext) = QStringLiteral("Proportion");
    addindexdots(grc, propvec, 1, opaqueblack, flip);
    if (fenceCheck->isChecked())
        addindexline(grc, propvec, 1, opaqueblack, TStrokeDash::Solid, flip);
    if (confidenceCheck->isChecked())
        for (int32_t i = 1; i <= M; ++i) {
            // A row is skipped when a limit is missing or when the bar would have no length.
            if (ismissing(lovec[i]) || ismissing(hivec[i]) || lovec[i] == hivec[i] || ismissing(propvec[i]))
                continue;
            // The factor 100 brings the limits to the percent scale of the dots: 0.25 is drawn at
            // 25. The bar runs along the value axis, at position i on the index axis.
            if (flip)
                addhorizbarline(grc, 1, opaqueblack, TStrokeDash::Solid, 100 * lovec[i], 100 * hivec[i], i);
            else
                addvertbarline(grc, 1, opaqueblack, TStrokeDash::Solid, 100 * lovec[i], 100 * hivec[i], i);
        }
    // The index axis is set after the automatic scaling so that its fixed bounds are the ones that
    // stand. With M = 5 it runs from 0 to 6, leaving one unit free beyond the first and last
    // points.
    autoscale(grc, true, true);
    if (flip) {
        grc->yscalestart = 0;
        grc->yscaleend = M + 1;
    } else {
        grc->xscalestart = 0;
        grc->xscaleend = M + 1;
    }
    PaintBox1->showplot();
}
