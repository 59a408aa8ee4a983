/*
 * Gives the distance-based permutation tests their common window: the controls for N and the
 * similarity index, the busy state of a run, and the grid of pairwise results. Data enters through
 * takeselection, which stores the checked selection in arr; startrun then reads the controls and
 * enters the busy state, which endbusy has to undo once the run is over. Progress reports let
 * pending events run in the middle of a computation, so the processing flag and the disabled
 * buttons keep a second run from starting. The two-way form builds on this with a summary pane
 * alone, without pair tabs.
 */
#include "analyses/multivariate_tests/distpermUnit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/sidepanel.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

TdistpermForm::TdistpermForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    TMSFMXProgressBar1 = addprogressbar(helpButton); // between Print and Help
}

// Creates the controls that readrun and beginbusy later dereference, so a form must build this
// pane, directly or through pairtabs, before its first run. The index combo is added exactly once,
// above or below the N field according to indexfirst.
QWidget* TdistpermForm::summarypane(QWidget* parent, bool indexfirst) {
    TMSFMXHTMLText1 = new TresultText(parent);
    TMSFMXHTMLText1->setmarkup(QStringLiteral("Computing ..."));
    const Tsidepanel side = sidepanel(parent, TMSFMXHTMLText1);
    sidelayout = side.panel;
    const auto addindex = [&] {
        corrCombo = addcombo(side, QStringLiteral("Similarity index"), indexitems(Tindexlist::common));
    };
    if (indexfirst)
        addindex();
    side.panel->addWidget(new QLabel(QStringLiteral("Permutation N:"), side.body));
    NEdit = new QLineEdit(QStringLiteral("9999"), side.body);
    NEdit->setAlignment(Qt::AlignRight);
    side.panel->addWidget(NEdit);
    recomputeButton = new QPushButton(QStringLiteral("Recompute"), side.body);
    side.panel->addWidget(recomputeButton);
    if (!indexfirst)
        addindex();
    side.panel->addStretch(1);
    return side.body;
}

void TdistpermForm::pairtabs(bool indexfirst, const QString& statname) {
    TabControl1 = new QTabWidget(this);
    TabItemSummary = new QWidget(TabControl1);
    auto* summary = new QVBoxLayout(TabItemSummary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->addWidget(summarypane(TabItemSummary, indexfirst));
    TabControl1->addTab(TabItemSummary, QStringLiteral("Summary"));

    const Tpairtab pairs = addpairtab(TabControl1, statname);
    TabItemPairwise = pairs.page;
    pairwiseCombo = pairs.combo;
    pairGrid = pairs.grid;
    settabs(TabControl1);
}

// The tests short-circuit: without data or during a run it returns before the N field is parsed.
// On false the busy state has not been entered, so the caller must not go on to compute. On true
// the caller owes a call of endbusy.
bool TdistpermForm::startrun(int& P, int& index, Tindexoptions& options, bool zerobar) {
    if (!arr || processing || !readrun(P, index))
        return false;
    errflag = 0;
    options = indexoptions();
    beginbusy(zerobar);
    return true;
}

bool TdistpermForm::readrun(int& P, int& index) {
    int32_t n = 0;
    if (!readinteger(NEdit->text(), n))
        return false;
    // Zero is accepted: with no permutations the count stays 0 and permp gives (0 + 1)/(0 + 1) =
    // 1.
    if (n < 0) {
        showerror(QStringLiteral("Permutation N can not be negative"));
        return false;
    }
    P = n;
    index = corrCombo->currentIndex();
    return true;
}

// Dereferences arr, so a selection must have been taken first; startrun checks this before
// calling.
Tindexoptions TdistpermForm::indexoptions() {
    Tindexoptions options;
    options.types = arr->datatypes;
    options.chooser = mixeddistdialog(this);
    return options;
}

void TdistpermForm::beginbusy(bool zerobar) {
    closeButton->setEnabled(false);
    recomputeButton->setEnabled(false);
    if (zerobar)
        TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    beginprocessing();
}

void TdistpermForm::progress(int percent) {
    TMSFMXProgressBar1->setValue(std::clamp(percent, 0, 100));
    QApplication::processEvents();
}

void TdistpermForm::endbusy() {
    closeButton->setEnabled(true);
    recomputeButton->setEnabled(true);
    TMSFMXProgressBar1->hide();
    endprocessing();
}

// The returned function holds a bare pointer to the form and must not be called after the form is
// gone.
distperm::Tprogress TdistpermForm::progresshook() {
    return [this](int percent) { progress(percent); };
}

bool TdistpermForm::takeselection(const std::function<std::string(const Tmyarray&)>& check) {
    TmyarrayP selected;
    if (!readselection(selected, check))
        return false;
    // Reached only when the selection was accepted, so a refused one leaves the previous data, M
    // and N in place.
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    return true;
}

// The combo position picks what a cell shows: 0 the raw p, 1 the raw p coloured by the Holm marks,
// 2 the Bonferroni value, 3 the pair statistic, never coloured. With G = 3 and a smallest p of
// 0.02, mode 0 colours the cell; mode 1 does not, since 0.05/3 = 0.0167 is below 0.02, nor does
// mode 2, where the value is 3·0.02 = 0.06.
void TdistpermForm::fillpairgrid(const distperm::Tpairresults& r) {
    const int G = r.G;
    const int mode = pairwiseCombo->currentIndex();
    pairGrid->beginupdate();
    pairGrid->clear();
    pairGrid->setcolcount(G + 1);
    pairGrid->setrowcount(G + 1);
    // Groups count from 1 but the names from 0; row 0 and column 0 hold the headings, which stay
    // blank for groups without a name.
    for (int i = 1; i <= G && arr && i <= static_cast<int>(arr->group1names.size()); ++i) {
        const QString name = QString::fromStdString(arr->group1names[static_cast<size_t>(i - 1)]);
        pairGrid->setcell(i, 0, name);
        pairGrid->setcell(0, i, name);
    }
    for (int i = 1; i <= G; ++i)
        for (int j = 1; j <= G; ++j) {
            pairGrid->setcellcolor(i, j, plaincolor);
            if (i == j)
                continue;
            const double p = r.pvals[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // An exact comparison is enough, as the mark is a stored constant and not a computed
            // value. It must come before the colour test, because the negative mark would pass p <
            // 0.05.
            if (p == distperm::notcomputed) {
                pairGrid->setcell(i, j, QString());
                continue;
            }
            double value = p;
            bool significant = p < 0.05;
            if (mode == 1) {
                significant = r.seqbonfsig[static_cast<size_t>(i)][static_cast<size_t>(j)];
            } else if (mode == 2) {
                value = r.bonfvals[static_cast<size_t>(i)][static_cast<size_t>(j)];
                significant = value < 0.05;
            } else if (mode == 3) {
                value = r.stat[static_cast<size_t>(i)][static_cast<size_t>(j)];
                significant = false;
            }
            // A pair statistic that could not be formed is left blank.
            pairGrid->setcell(i, j, std::isfinite(value) ? f4(value) : QString());
            if (significant)
                pairGrid->setcellcolor(i, j, significantcolor);
        }
    pairGrid->endupdate();
}

TtwowaydistForm::TtwowaydistForm(QWidget* owner, const QString& caption, const QString& helppage,
                                 distperm::Ttwowaykind kind, int width)
    : TdistpermForm(owner, caption, helppage), kind(kind) {
    setpane(summarypane(this, false));
    // Recompute goes straight to compute, so the selection is not read again as it is in execute.
    connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
    resize(width, 340);
}

void TtwowaydistForm::execute() {
    // Must precede takeselection, which would otherwise replace arr under a computation still
    // using it.
    if (processing)
        return;
    if (!takeselection([this](const Tmyarray& a) { return distperm::twowaycheck(a, kind); }))
        return;
    nfacA = arr->numgroups1;
    nfacB = arr->numgroups2;
    show();
    compute();
}
