/*
 * Runs the one-way ANOSIM window, from the checked selection to the summary text, the pair grid
 * and the box plot. compute does the permutation work and keeps the ranked matrix, the group
 * labels and the pair results as members. fillstringgrid and columnsplot draw from these members
 * alone, so the pair choice, the outlier box and the quartile method change the display without a
 * new run. Only execute and the recompute button start one.
 */
#include "analyses/multivariate_tests/anosimUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/anosim.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "app/graphpane.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TanosimForm::TanosimForm(QWidget* owner)
    : TdistpermForm(owner, QStringLiteral("One-way ANOSIM"), QStringLiteral("anosim.htm")) {
    pairtabs(true, QStringLiteral("R values"));
    TabItemPlot = new QWidget(TabControl1);
    auto* row = new QHBoxLayout(TabItemPlot);
    PaintBox1 = addgraphpane(row);
    auto* panel = new QVBoxLayout;
    outlierCheck = new QCheckBox(QStringLiteral("Outliers"), TabItemPlot);
    panel->addWidget(outlierCheck);
    GroupBox1 = new QGroupBox(QStringLiteral("Quartile method"), TabItemPlot);
    auto* radios = new QVBoxLayout(GroupBox1);
    roundingRadio = new QRadioButton(QStringLiteral("Rounding"), GroupBox1);
    interpRadio = new QRadioButton(QStringLiteral("Interpolation"), GroupBox1);
    // Set before the signals are connected, so it does not trigger a plot during construction.
    interpRadio->setChecked(true);
    radios->addWidget(roundingRadio);
    radios->addWidget(interpRadio);
    panel->addWidget(GroupBox1);
    panel->addStretch(1);
    row->addLayout(panel);
    TabControl1->addTab(TabItemPlot, QStringLiteral("Box plot"));

    connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
    connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, [this] { fillstringgrid(); });
    connect(outlierCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    // A change of method toggles both radio buttons, one off and one on; reacting only to the one
    // switched on draws the plot once.
    connect(roundingRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            columnsplot();
    });
    connect(interpRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            columnsplot();
    });
    resize(620, 440);
}

void TanosimForm::execute() {
    if (processing)
        return;
    if (!takeselection(anosim::onewaycheck))
        return;
    ng = arr->numgroups1;
    show();
    compute();
}

void TanosimForm::compute() {
    int P = 0, index = 0;
    Tindexoptions options;
    // Once startrun has succeeded, each way out of this method has to call endbusy, as the error
    // branch and the end do.
    if (!startrun(P, index, options, false))
        return;
    anosim::Toneway r = anosim::onewaytest(*arr, index, options, P, progresshook());
    if (r.err != 0) {
        endbusy();
        showerror(QStringLiteral("Error in distance computation"));
        return;
    }
    QString text = QStringLiteral("<b>ANOSIM</b><br><br>") +
                   valueline(QStringLiteral("<b>Permutation <i>N</i>:</b>"), 150, QString::number(P)) +
                   valueline(QStringLiteral("<b>Mean rank within:</b>"), 150, f4(r.stat.rW)) +
                   valueline(QStringLiteral("<b>Mean rank between:</b>"), 150, f4(r.stat.rB)) +
                   valueline(QStringLiteral("<b><i>R</i>:</b>"), 150, f4(r.stat.R)) +
                   valueline(QStringLiteral("<b><i>p</i> (same):</b>"), 150, f4(r.p));
    TMSFMXHTMLText1->setmarkup(text);
    // Paints the overall result at once, since the pairwise tests that follow permute every pair
    // of groups and can take much longer.
    TabControl1->repaint();
    distperm::Tpairresults pr;
    anosim::pairtests(*arr, index, options, P, pr, progresshook());
    // The matrix is moved, so r.ranks must not be read after this. All three members have to be
    // set before the two drawing calls, which read them.
    cmat = std::move(r.ranks);
    grouporg = distperm::grouplabels(*arr, 1);
    pairs = std::move(pr);
    fillstringgrid();
    columnsplot();
    endbusy();
    errflag = 0;
}

void TanosimForm::fillstringgrid() { fillpairgrid(pairs); }

void TanosimForm::columnsplot() {
    const int G = pairs.G;
    // The options can be clicked before a run has produced results; there is nothing to draw then.
    if (!arr || cmat.empty() || G < 1)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabels = true;
        PaintBox1->grc->ylabeltext = QStringLiteral("Ranked distance");
    }
    grcontext* grc = PaintBox1->grc;
    // Labels are appended below, so each redraw needs a new list or the old labels would pile up.
    grc->xlabelstringlist = std::make_unique<QStringList>();
    grc->M = G + 1;
    const int method = roundingRadio->isChecked() ? 0 : 1;
    const bool outliers = outlierCheck->isChecked();
    // Element 0 of the matrix is unused, hence the number of rows is its size less one.
    std::vector<TarrayD> boxes = anosim::boxranks(cmat, grouporg, static_cast<int>(cmat.size()) - 1, G);
    for (int g = 0; g <= G; ++g) {
        *grc->xlabelstringlist << (g == 0 ? QStringLiteral("Between") : QStringLiteral("Group %1").arg(g));
        addboxplot(grc, boxes[static_cast<size_t>(g)], method, false, outliers, false, g + 1, 1);
    }
    autoscale(grc, true, true);
    // Set after autoscale, so that the x range follows the box positions: with G = 3 the boxes
    // stand at 1 to 4 and the axis runs from 0 to 5.
    grc->xscalestart = 0;
    grc->xscaleend = G + 2;
    PaintBox1->showplot();
}
