/*
 * Builds the tabs with the ANOVA text and the graph of means, and supplies the mark-up helpers for
 * ANOVA lines. The graph is drawn from means and names kept in the form, so changing the factor
 * order or flipping the axes redraws it without a new computation. arr has to be filled before
 * setmeans, which takes the names from it, and setmeans has to run before columnsplot has anything
 * to draw.
 */
#include "analyses/univariate/meansgraphform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/univariate/unitexts.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphsymbols.h"
#include "graphics/graphticks.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TmeansgraphForm::TmeansgraphForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    TabControl1 = new QTabWidget(this);
    anova_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(anova_HTMLText, QStringLiteral("Two-way ANOVA"));

    QVBoxLayout* side = nullptr;
    meansgraph = addgraphpage(TabControl1, QStringLiteral("Graph of means"), side);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"));
    auto* order = new QGroupBox(QStringLiteral("Factor order"));
    auto* orderlayout = new QVBoxLayout(order);
    ARadio = new QRadioButton(QStringLiteral("Factor A"), order);
    BRadio = new QRadioButton(QStringLiteral("Factor B"), order);
    // Checked before the signals are connected, so that building the window does not start a plot.
    ARadio->setChecked(true);
    orderlayout->addWidget(ARadio);
    orderlayout->addWidget(BRadio);
    side->addWidget(flipCheck);
    side->addWidget(order);
    settabs(TabControl1);

    // A switch between the radio buttons toggles both, one off and one on. Reacting only to the
    // one turned on gives a single redraw per switch.
    connect(ARadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ARadioChange();
    });
    connect(BRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            BRadioChange();
    });
    connect(flipCheck, &QCheckBox::toggled, this, [this] { flipCheckChange(); });
}

void TmeansgraphForm::ARadioChange() { columnsplot(); }
void TmeansgraphForm::BRadioChange() { columnsplot(); }
void TmeansgraphForm::flipCheckChange() { columnsplot(); }

void TmeansgraphForm::setmeans(const TarrayDD& means, int levelsA, int levelsB, bool nested) {
    r = levelsA;
    c = levelsB;
    meang = means;
    anames.clear();
    bnames.clear();
    for (int a = 1; a <= r; ++a)
        anames << QString::fromStdString(arr->group1names[static_cast<size_t>(a - 1)]);
    for (int b = 1; b <= c; ++b) {
        // With c = 3, nested levels 1, 2, 3 take the names of groups 3, 1, 2, the order in which
        // the means are stored.
        const int group = nested ? (b == 1 ? c : b - 1) : b;
        bnames << QString::fromStdString(arr->group2names[static_cast<size_t>(group - 1)]);
    }
    dataname = QString::fromStdString(arr->colnames.empty() ? std::string() : arr->colnames[0]);
}

void TmeansgraphForm::columnsplot() {
    // The controls can be used before any means are set; the plot is then left alone.
    if (meang.empty())
        return;
    if (meansgraph->startplot()) {
        grcontext* g = meansgraph->grc;
        g->axes = true;
        g->xlabels = true;
        g->legend = true;
        g->xlabelstringlist = std::make_unique<QStringList>();
        g->legendstringlist = std::make_unique<QStringList>();
    }
    grcontext* grc = meansgraph->grc;
    TAlphaColor colours[24];
    defaultcolors(colours);
    updatescale(grc);
    const bool flip = flipCheck->isChecked();
    grc->flipaxes = flip;
    const bool aorder = ARadio->isChecked();
    // Picks which factor runs along the category axis; the other one gives the lines. For 2 A
    // levels and 3 B levels, "Factor A" draws 3 lines over 2 places, and "Factor B" 2 lines over
    // 3.
    const int levels = aorder ? r : c, series = aorder ? c : r;
    const QStringList& levelnames = aorder ? anames : bnames;
    const QStringList& seriesnames = aorder ? bnames : anames;
    grc->M = levels;
    for (int i = 1; i <= levels; ++i)
        grc->xlabelstringlist->append(levelnames.value(i - 1));
    grc->legendcolors.assign(1, 0); // used from index 1
    TarrayD y(static_cast<size_t>(levels + 1), MISSING);
    for (int j = 1; j <= series; ++j) {
        const TAlphaColor colour = colours[(j - 1) % 24];
        const QString symbol = symbolname((j - 1) % 16);
        grc->legendstringlist->append(seriesnames.value(j - 1));
        grc->legendcolors.push_back(colour);
        // meang is always indexed A first, so the indices swap when B is on the axis. Every entry
        // of y is overwritten for each line, and no value of the previous one stays behind.
        for (int i = 1; i <= levels; ++i)
            y[i] = aorder ? meang[i][j] : meang[j][i];
        addindexline(grc, y, 1, colour, TStrokeDash::Solid, flip);
        // A cell without values gets no symbol. For the others flipping swaps the coordinates:
        // level 2 with mean 7.5 goes to (2, 7.5) or (7.5, 2).
        for (int i = 1; i <= levels; ++i)
            if (ispresent(y[i]))
                addsymbol(grc, 2, symbol, colour, flip ? y[i] : i, flip ? i : y[i]);
    }
    autoscale(grc, true, true);
    // The category axis spans the levels with a free place at each end; the value axis is titled
    // with the data column's name.
    double& catstart = flip ? grc->yscalestart : grc->xscalestart;
    // Both references follow flip, so the limits set below go to the axis that carries the levels.
    // They are set after autoscale so that these fixed limits stand: 3 levels span 0 to 4.
    double& catend = flip ? grc->yscaleend : grc->xscaleend;
    catstart = 0;
    catend = levels + 1;
    (flip ? grc->xlabeltext : grc->ylabeltext) = dataname;
    meansgraph->showplot();
}

QString markupescape(const std::string& name) {
    // Without this a name such as "a<b" would put an opening bracket into the mark-up. Only "<" is
    // replaced.
    return QString::fromStdString(name).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

namespace {

QString mg6(double v) { return formatg(v, 6, 2); }

} // namespace

QString anovaheader() {
    return QStringLiteral("<b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square<ind "
                          "x=\"350\"><i>F</i><ind x=\"450\"><i>p</i> (same)</b><br>");
}

// Leaves the line open so that a caller can append further columns; the overloads with a mean
// square build on it and end the line themselves. The positions must agree with those in
// anovaheader.
QString anovaline(const QString& label, double ss, int df) {
    return label + ind(100) + mg6(ss) + ind(200) + QString::number(df);
}

QString anovaline(const QString& label, double ss, int df, double ms) {
    return anovaline(label, ss, df) + ind(250) + mg6(ms) + QStringLiteral("<br>");
}

QString anovaline(const QString& label, double ss, int df, double ms, double F, double p) {
    return anovaline(label, ss, df) + ind(250) + mg6(ms) + ind(350) + g4(F) + ind(450) + g4(p) + QStringLiteral("<br>");
}
