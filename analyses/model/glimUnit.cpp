/*
 * Runs the window that fits a generalized linear model to two selected columns and shows the
 * coefficients as text and the mean curve over the points. execute reads the data, resets the
 * state and calls compute; a change in either box calls compute again on the same pairs. compute
 * stores the model and coefficients of a successful fit, and columnsplot draws from those, so the
 * graph can be redrawn without a new fit. The entries of both boxes must keep the order of the
 * enums, because their indices are cast to them.
 */
#include "analyses/model/glimUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

namespace {

// Both name tables are indexed by enum value, so their order has to follow Tglimdistrib and
// Tglimlink.
const char* const glimdistnames[] = {"Normal", "Gamma", "Binomial", "Poisson"};
const char* const glimlinknames[] = {"identity", "reciprocal", "log", "logit"};

// The linear predictor of the title: ax+b, ax-b or ax.
QString glimpredictor(double a, double b) {
    QString q = formatg(a, 5) + QStringLiteral("x");
    if (b > 0)
        q += QStringLiteral("+") + formatg(b, 5);
    else if (b < 0)
        q += formatg(b, 5);
    return q;
}

} // namespace

TglimForm::TglimForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Generalized linear model"), QStringLiteral("glm_model.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 381, 345);
    page.panel->addWidget(new QLabel(QStringLiteral("Distribution"), this));
    distribCombo = new QComboBox(this);
    distribCombo->addItems({"Normal", "Gamma", "Binomial", "Poisson"});
    page.panel->addWidget(distribCombo);
    page.panel->addWidget(new QLabel(QStringLiteral("Link function"), this));
    linkCombo = new QComboBox(this);
    linkCombo->addItems({"Identity", "Reciprocal", "Log", "Logit"});
    page.panel->addWidget(linkCombo);
    addplotchecks(page, this, labelsCheck, flipCheck, [this] { columnsplot(); });
    stats_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(stats_HTMLText, QStringLiteral("Statistics"));
    settabs(TabControl1);
    // The handlers are connected after the boxes are filled, because adding items to an empty box
    // already changes its current index.
    connect(distribCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (pairs.N > 0)
            compute();
    });
    connect(linkCombo, &QComboBox::currentIndexChanged, this, [this] { linkComboChange(); });
    resize(640, 440);
}

void TglimForm::execute() {
    if (!readxyselection(pairs))
        return;
    notrig = false;
    // Until a fit succeeds columnsplot returns at once, so the old curve is not drawn over newly
    // read points.
    hasfit = false;
    // compute sets err on failure but does not clear it on success, hence the reset before the
    // test below.
    err = 0;
    compute();
    if (err == 0)
        show();
}

void TglimForm::linkComboChange() {
    if (notrig) {
        notrig = false;
        return;
    }
    if (pairs.N > 0)
        compute();
}

void TglimForm::compute() {
    if (pairs.N == 0)
        return;
    // Binomial models always use the logit link; the change of the box computes nothing itself.
    if (distribCombo->currentIndex() == 2 && linkCombo->currentIndex() != 3) {
        // The flag comes first because setCurrentIndex emits its signal before it returns:
        // linkComboChange clears the flag and leaves, and the one fit happens below. The test
        // above ensures that the index really changes; without a signal the flag would stay set
        // and swallow the user's next choice of link.
        notrig = true;
        linkCombo->setCurrentIndex(3);
    }
    Tglimmodel model;
    model.distrib = static_cast<Tglimdistrib>(distribCombo->currentIndex());
    model.link = static_cast<Tglimlink>(linkCombo->currentIndex());
    ++computations;
    const Tglimresult r = glimfit(model, pairs.x, pairs.y, pairs.N);
    if (!r.ok) {
        if (!r.message.empty())
            showerror(QString::fromStdString(r.message));
        // Nothing has been stored yet, so after a failed refit the members, the graph and the text
        // still belong to the last successful fit.
        err = 1;
        return;
    }
    fitted = model;
    a = r.a;
    b = r.b;
    hasfit = true;
    const bool assumed = model.distrib == Tglimdistrib::binomial || model.distrib == Tglimdistrib::poisson;
    const auto g5 = [](double v) { return formatg(v, 5); };
    QString t = QStringLiteral("<b>Generalized linear model</b><br>");
    t += QString::fromLatin1(glimdistnames[static_cast<int>(model.distrib)]) + " distribution, " +
         QString::fromLatin1(glimlinknames[static_cast<int>(model.link)]) + " link<br><br>";
    t += QStringLiteral("<b>Dispersion <i>phi</i>:</b><ind x=\"100\">") + g5(r.phi) +
         (assumed ? " (assumed)<br><br>" : " (estimated)<br><br>");
    t += QStringLiteral("<b>Slope <i>a</i>:</b><ind x=\"100\">") + g5(r.a);
    t += QStringLiteral("<ind x=\"200\"><b>Std. err. <i>a</i>:</b><ind x=\"300\">") + g5(r.sea) + "<br>";
    t += QStringLiteral("<b>Intercept <i>b</i>:</b><ind x=\"100\">") + g5(r.b);
    t += QStringLiteral("<ind x=\"200\"><b>Std. err. <i>b</i>:</b><ind x=\"300\">") + g5(r.seb) + "<br><br>";
    t += QStringLiteral("<b>Log likelihood:</b><ind x=\"100\">") + g5(r.loglik) + "<br>";
    t += QStringLiteral("<b><i>G</i>:</b><ind x=\"100\">") + g5(r.G);
    t += QStringLiteral("<ind x=\"200\"><b><i>p</i>(slope=0):</b><ind x=\"300\">") + g5(r.p) + "<br>";
    columnsplot();
    stats_HTMLText->setmarkup(t);
}

void TglimForm::columnsplot() {
    if (!hasfit)
        return;
    const bool flip = flipCheck->isChecked();
    startxyplot(PaintBox1, pairs, flip, labelsCheck->isChecked());
    grcontext* grc = PaintBox1->grc.get();
    TarrayD cx(101, 0.0), cy(101, 0.0);
    for (int i = 1; i <= 100; ++i) {
        // 100 points make 99 equal steps, so i = 1 falls on minx and i = 100 on maxx; with a range
        // of 0 to 198 the step is 2.
        cx[static_cast<size_t>(i)] = pairs.minx + (pairs.maxx - pairs.minx) * (i - 1) / 99.0;
        cy[static_cast<size_t>(i)] = fitted.linkinvfun(b + a * cx[static_cast<size_t>(i)]);
    }
    addpolyline(grc, cx, cy, 1, 0xFFFF0000, TStrokeDash::Solid, flip);
    const QString q = glimpredictor(a, b);
    // Each title writes out the inverse of the link, since the curve shows the mean y and not the
    // linear predictor.
    switch (fitted.link) {
    case Tglimlink::identity:
        grc->title = QStringLiteral("y = ") + q;
        break;
    case Tglimlink::reciprocal:
        grc->title = QStringLiteral("y = 1/(") + q + ")";
        break;
    case Tglimlink::log:
        grc->title = QStringLiteral("y = exp(") + q + ")";
        break;
    case Tglimlink::logit:
        grc->title = QStringLiteral("y = exp(") + q + ") / (1+exp(" + q + "))";
        break;
    }
    endxyplot(PaintBox1);
}
