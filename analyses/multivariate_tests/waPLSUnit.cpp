/*
 * Runs a WA-PLS calibration on the selected table and shows it as a plot, error figures and two
 * grids. The selection is checked, split into modern and downcore rows and copied into matrices
 * counted from 1; wapls then fits the model, and its vectors stay in the form. The check boxes
 * therefore redraw without a new fit, while a new number of components repeats the fit on the
 * stored matrices without reading the selection again. Both kinds of handler wait until a first
 * computation has finished.
 */
#include "analyses/multivariate_tests/waPLSUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/calibdisplays.h"
#include "analyses/multivariate_tests/mat.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "app/plotpage.h"
#include "platform/resultgrid.h"

TwaPLSForm::TwaPLSForm(QWidget* owner) : TanalysisForm(owner, QStringLiteral("WA-PLS"), QStringLiteral("wapls.htm")) {
    tabs = new QTabWidget(this);
    const Tplotpage page = addplotpage(tabs);
    PaintBox1 = addgraphpane(page.graph, 469, 416);
    labelsCheck = new QCheckBox(QStringLiteral("Row labels"));
    ellipseCheck = new QCheckBox(QStringLiteral("95% ellipses"));
    convexCheck = new QCheckBox(QStringLiteral("Convex hulls"));
    for (QCheckBox* c : {labelsCheck, ellipseCheck, convexCheck}) {
        page.panel->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this] {
            if (computed)
                plot_x_vs_xhat();
        });
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Components:")), 0, 0);
    ncompSpin = new QSpinBox;
    ncompSpin->setRange(1, 20);
    ncompSpin->setValue(1);
    grid->addWidget(ncompSpin, 0, 1);
    // Pointers to the label members, so that the loop can create each label and store it in its
    // member.
    QLabel** labels[] = {&r2Label, &rmseLabel, &rmsepLabel};
    const char* const captions[] = {"R2:", "RMSE:", "RMSEP:"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i])), i + 1, 0);
        *labels[i] = new QLabel;
        (*labels[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(*labels[i], i + 1, 1);
    }
    page.panel->addLayout(grid);
    page.panel->addStretch(1);
    TMSFMXGrid1 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Reconstructions"));
    TMSFMXGrid2 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Cross validation"));
    settabs(tabs);
    connect(ncompSpin, &QSpinBox::valueChanged, this, [this] {
        if (computed) {
            compute();
            plot_x_vs_xhat();
        }
    });
    resize(700, 520);
}

void TwaPLSForm::execute() {
    TmyarrayP selected;
    int m = 0, p = 0;
    // calibblocks comes first because it sets m and p, which waplscheck needs. The members are
    // assigned only after the selection is accepted, so a refusal leaves the former data in place.
    if (!readselection(selected, [&](const Tmyarray& a) {
            const std::string refusal = calibblocks(a.arr, a.numrows, m, p);
            return refusal.empty() ? waplscheck(a, m, p) : refusal;
        }))
        return;
    arr = std::move(selected);
    nmod = m;
    npal = p;
    ntax = arr->numcolumns - 1;
    // The modern abundances and values, and the downcore abundances, as they stand.
    Y = makematrix(nmod, ntax);
    pal = makematrix(npal, ntax);
    x.assign(static_cast<size_t>(nmod) + 1, 0.0);
    // Column 1 holds the environmental value, so taxon k is read from column k + 1. Modern rows
    // come first: with nmod = 10, row 12 becomes pal[2].
    for (int i = 1; i <= nmod + npal; ++i) {
        const TarrayD& row = arr->arr[static_cast<size_t>(i)];
        TarrayD& out = i <= nmod ? Y[static_cast<size_t>(i)] : pal[static_cast<size_t>(i - nmod)];
        for (int k = 1; k <= ntax; ++k)
            out[static_cast<size_t>(k)] = row[static_cast<size_t>(k) + 1];
        if (i <= nmod)
            x[static_cast<size_t>(i)] = row[1];
    }
    // compute fills the vectors that the plot reads, so it must run before the handlers are
    // enabled and before the first drawing.
    compute();
    computed = true;
    plot_x_vs_xhat();
    show();
}

void TwaPLSForm::compute() {
    // Only the labels and grids are refreshed here; the caller redraws the plot afterwards.
    const Twaplsresult r = wapls(Y, x, nmod, pal, npal, ntax, ncompSpin->value());
    fullok = r.fullok;
    xhat = r.xhat;
    xpal = r.xpal;
    crossval = r.crossval;
    fillrecon(TMSFMXGrid1, *arr, nmod, xpal, npal);
    rmseLabel->setText(r.rmse == MISSING ? QString() : f5(r.rmse));
    rmsepLabel->setText(r.rmsep == MISSING ? QString() : f5(r.rmsep));
    fillcrossval(TMSFMXGrid2, *arr, x, crossval, nmod);
}

void TwaPLSForm::plot_x_vs_xhat() {
    // Without a full model there are no fitted values: the plot stays empty, without a second message.
    if (!fullok) {
        PaintBox1->startplot();
        PaintBox1->showplot();
        r2Label->clear();
        return;
    }
    calibplot(PaintBox1, *arr, x, xhat, nmod,
              {labelsCheck->isChecked(), ellipseCheck->isChecked(), convexCheck->isChecked()}, r2Label);
}
