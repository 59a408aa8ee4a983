/*
 * Plots ln S, H and ln E against the growing pooled sample size and lists the same numbers.
 * execute() checks the block and calls compute(), which fills she and reports refusals; only on
 * success do columnsplot() and fillgrid() read it. The two check boxes change how the stored
 * results are drawn and compute nothing.
 */
#include "analyses/diversity/sheUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/diversity/divform.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TsheForm::TsheForm(QWidget* owner) : TanalysisForm(owner, QStringLiteral("SHE analysis"), QStringLiteral("she.htm")) {
    TabControl1 = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    lognCheck = new QCheckBox(QStringLiteral("Log n"));
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"));
    side->addWidget(lognCheck);
    side->addWidget(flipCheck);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->verticalHeader()->setDefaultSectionSize(20);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Numbers"));
    settabs(TabControl1);
    // Both boxes share one handler, since columnsplot() reads their states itself.
    for (QCheckBox* box : {lognCheck, flipCheck})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (computed)
                columnsplot();
        });
    resize(560, 440);
}

void TsheForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (selected->numcolumns < 2) {
        showerror(QStringLiteral("At least two columns must be selected"));
        return;
    }
    if (selected->numrows < 2) {
        showerror(QStringLiteral("At least two rows must be selected"));
        return;
    }
    arr = std::move(selected);
    m = arr->numrows;
    n = arr->numcolumns;
    // Cleared before the new run, because a refusal leaves the arrays of she partly filled, and
    // the check boxes must then not redraw from them.
    computed = false;
    // After a refusal the window is neither redrawn nor brought up; compute() has already shown
    // the message.
    if (!compute())
        return;
    columnsplot();
    fillgrid();
    show();
}

bool TsheForm::compute() {
    she = sheanalysis(arr->arr, m, n);
    if (she.error == Tsheerror::missing) {
        showerror(QStringLiteral("Missing values not supported in SHE analysis"));
        return false;
    }
    if (she.error == Tsheerror::zero) {
        showerror(QStringLiteral("First column contains all zero counts"));
        return false;
    }
    computed = true;
    return true;
}

void TsheForm::columnsplot() {
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->legend = true;
    }
    grcontext* grc = PaintBox1->grc;
    const bool flip = flipCheck->isChecked(), logn = lognCheck->isChecked();
    const QString sizetitle = logn ? QStringLiteral("ln N") : QStringLiteral("N");
    // Flipping swaps the axis titles here and is passed on to the drawing calls below, so both
    // must follow the same flag.
    grc->xlabeltext = flip ? QStringLiteral("Diversity") : sizetitle;
    grc->ylabeltext = flip ? sizetitle : QStringLiteral("Diversity");
    constexpr TAlphaColor black = 0xFF000000, blue = 0xFF0000FF, red = 0xFFFF0000;
    grc->legendstringlist =
        std::make_unique<QStringList>(QStringList{QStringLiteral("ln S"), QStringLiteral("ln E"), QStringLiteral("H")});
    // Entry 0 is unused, and entries 1 to 3 belong to the legend names in order: ln S black, ln E
    // blue, H red. The curves below are listed in another order, so a changed colour must be
    // changed in both places.
    grc->legendcolors = {0, black, blue, red};
    updatescale(grc);
    // Only the choice of stored array differs between the two scales; a reference avoids a copy.
    const TarrayD& x = logn ? she.lnnvec : she.nvec;
    const std::pair<const TarrayD*, TAlphaColor> curves[] = {
        {&she.lnsvec, black}, {&she.hvec, red}, {&she.lnevec, blue}};
    for (const auto& [y, colour] : curves) {
        addpolyline(grc, x, *y, 2, colour, TStrokeDash::Solid, flip);
        adddots(grc, x, *y, colour, flip);
    }
    // The index axis rounded, the sample size axis exact.
    autoscale(grc, flip, !flip);
    PaintBox1->showplot();
}

void TsheForm::fillgrid() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setrowcount(n + 1);
    TMSFMXGrid1->setcolcount(6);
    const char* const headers[] = {"Sample", "N", "ln N", "ln S", "H", "ln E"};
    for (int c = 0; c < 6; ++c)
        TMSFMXGrid1->setcell(c, 0, QString::fromLatin1(headers[c]));
    for (int k = 1; k <= n; ++k) {
        const auto K = static_cast<size_t>(k);
        TMSFMXGrid1->setcell(0, k, QString::number(k));
        // N is a sum of truncated counts, so the conversion to an integer drops no fraction.
        TMSFMXGrid1->setcell(1, k, QString::number(static_cast<int64_t>(she.nvec[K])));
        const double values[] = {she.lnnvec[K], she.lnsvec[K], she.hvec[K], she.lnevec[K]};
        // The four values go to columns 2 to 5 and must keep the order of the headers from "ln N"
        // on.
        for (int c = 0; c < 4; ++c)
            TMSFMXGrid1->setcell(c + 2, k, divformat(values[c], 5));
    }
    TMSFMXGrid1->endupdate();
}
