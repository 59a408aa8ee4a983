/*
 * Computes a two-way ANOVA of one data column by two group columns and fills a text, the cell
 * means of the graph and a grid of Tukey comparisons. The work passes through twoanova, which
 * reads the held selection and both combo boxes, so a change of either box repeats the whole
 * calculation. A refused design leaves the shown results alone, whereas an empty cell outside the
 * nested model replaces them with a failure text and an empty grid. A new selection is plotted and
 * shown only after twoanova returns true.
 */
#include "analyses/univariate/twowayANOVAUnit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>

#include "analyses/univariate/pairtables.h"
#include "analyses/univariate/twowayanova.h"
#include "analyses/univariate/unitexts.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

uint32_t twpcolour(double p) { return p < significancelevel ? pairsignificantcolor : pairplaincolor; }

QString twbold(const QString& name) { return QStringLiteral("<b>") + name + QStringLiteral(":</b>"); }

// The ANOVA table of the model with its components of variance or unbalanced notice.
QString twowaytext(const Ttwowayanova& t, Ttwowaymodel model, const QString& A, const QString& B) {
    QString s = anovaheader();
    s += anovaline(twbold(A), t.A.ss, t.A.df, t.A.ms, t.A.F, t.A.p);
    // In the nested model B's levels exist only within A, hence B(A), and no interaction can be
    // separated.
    const QString bname = model == Ttwowaymodel::nested ? B + QStringLiteral("(") + A + QStringLiteral(")") : B;
    s += anovaline(twbold(bname), t.B.ss, t.B.df, t.B.ms, t.B.F, t.B.p);
    if (model != Ttwowaymodel::nested)
        s += anovaline(QStringLiteral("<b>Interaction:</b>"), t.AB.ss, t.AB.df, t.AB.ms, t.AB.F, t.AB.p);
    s += anovaline(QStringLiteral("<b>Within:</b>"), t.within.ss, t.within.df, t.within.ms);
    s += anovaline(QStringLiteral("<b>Total:</b>"), t.total.ss, t.total.df) + QStringLiteral("<br>");
    if (model == Ttwowaymodel::random) {
        if (t.balanced) {
            auto component = [](const QString& name, double v) {
                return QStringLiteral("<b>Var(") + name + QStringLiteral("):</b>") + ind(150) + formatg(v, 6, 2) +
                       QStringLiteral("<br>");
            };
            // Components can be negative and are passed on so: interaction mean square 2, within 5
            // and 3 values per cell give (2 - 5) / 3 = -1.
            s += QStringLiteral("<br><b>Components of variance:</b><br>") + component(A, t.varA) +
                 component(B, t.varB) + component(A + QStringLiteral(" x ") + B, t.varAB) +
                 component(QStringLiteral("error"), t.varerror);
        } else {
            s += QStringLiteral("<br>Unbalanced design (unequal N), components of variance not available<br>");
        }
    }
    return s;
}

} // namespace

TtwowayANOVAForm::TtwowayANOVAForm(QWidget* owner)
    : TmeansgraphForm(owner, QStringLiteral("Two-way ANOVA"), QStringLiteral("twowayanova.htm")) {
    posthocCombo = new QComboBox;
    // twoanova decodes the view from these positions, so the order is fixed: factor A before B, p
    // before Q, interactions last.
    posthocCombo->addItems({QStringLiteral("Factor A, p values"), QStringLiteral("Factor A, Q values"),
                            QStringLiteral("Factor B, p values"), QStringLiteral("Factor B, Q values"),
                            QStringLiteral("Interactions")});
    TMSFMXGrid2 = addgridpage(TabControl1, QStringLiteral("Tukey's post-hoc"), {posthocCombo});
    TMSFMXGrid2->setSelectionMode(QAbstractItemView::NoSelection);
    TMSFMXGrid2->horizontalHeader()->setDefaultSectionSize(100);

    anovaCombo = new QComboBox(this);
    // The index is cast to Ttwowaymodel, so the items must keep the order of its enumerators.
    anovaCombo->addItems({QStringLiteral("Fixed effects"), QStringLiteral("Random effects"), QStringLiteral("Nested")});
    buttonpanel->insertWidget(0, anovaCombo);
    // Connected after the items are added, since filling an empty combo box already changes its
    // index.
    connect(anovaCombo, &QComboBox::currentIndexChanged, this, [this] { anovaComboChange(); });
    connect(posthocCombo, &QComboBox::currentIndexChanged, this, [this] { posthocComboChange(); });
    resize(560, 480);
}

void TtwowayANOVAForm::execute() {
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    if (selection->numrows < 4 || selection->numcolumns != 1 || selection->numgroups != 2) {
        showerror(QStringLiteral("Must have at least 4 rows and exactly 3 columns (two group columns, one data)"));
        return;
    }
    arr = std::move(selection);
    if (!twoanova())
        return;
    columnsplot();
    show();
}

void TtwowayANOVAForm::anovaComboChange() { twoanova(); }

void TtwowayANOVAForm::posthocComboChange() { twoanova(); }

bool TtwowayANOVAForm::twoanova() {
    if (!arr)
        return false;
    const auto model = static_cast<Ttwowaymodel>(anovaCombo->currentIndex());
    // Index 0 is unused, matching the group numbers, which also count rows from 1.
    TarrayD x(static_cast<size_t>(arr->numrows + 1), MISSING);
    for (int i = 1; i <= arr->numrows; ++i)
        x[i] = arr->arr[i][1];
    const Ttwowayanova t = twowayanova(x, arr->group1nums, arr->group2nums, arr->numrows, model);
    if (!t.refusal.empty()) {
        showerror(QString::fromStdString(t.refusal));
        return false;
    }
    const QString A = markupescape(arr->group1name), B = markupescape(arr->group2name);
    QString text;
    // Unlike a refusal, a failure goes on, so the text and grid of an earlier model do not stay on
    // screen.
    if (t.failed) {
        showerror(QStringLiteral("One or more groups is empty, perhaps try nested ANOVA"));
        text = QStringLiteral("FAIL");
    } else {
        text = twowaytext(t, model, A, B);
    }

    M = t.M;
    // Runs after a failure too; empty cells are then MISSING in t.meang.
    setmeans(t.meang, t.r, t.c, model == Ttwowaymodel::nested);

    // Tukey's comparisons (none in the nested model, an empty grid after a failure).
    TresultGrid* grid = TMSFMXGrid2;
    grid->setVisible(model != Ttwowaymodel::nested);
    posthocCombo->setVisible(model != Ttwowaymodel::nested);
    grid->beginupdate();
    grid->clear();
    if (t.failed) {
        grid->setfixed(1, 1);
        grid->setcolcount(1);
        grid->setrowcount(1);
    } else if (model != Ttwowaymodel::nested) {
        const int view = posthocCombo->currentIndex();
        if (view < 4) {
            // View 3, for example, gives factorA false and pview false: the Q values of factor B.
            const bool factorA = view < 2, pview = view % 2 == 0;
            const int k = factorA ? r : c;
            const QStringList& names = factorA ? anames : bnames;
            grid->setfixed(1, 1);
            writepairheaders(grid, names);
            for (int i = 1; i <= k; ++i)
                grid->setcellcolor(i, i, pairplaincolor);
            // Means 10 and 14 with 4 values each and a within mean square of 4 give Q = 4 / sqrt(4
            // / sqrt(4 * 4)) = 4.
            const auto pairs = factorA ? tukeylevels(t.meanA, t.nA, k, t.within.ms, t.within.df)
                                       : tukeylevels(t.meanB, t.nB, k, t.within.ms, t.within.df);
            for (const Ttukeypair& p : pairs) {
                const QString v = g4(pview ? p.p : p.Q);
                // A pair comes once, with i < j, and is written on both sides of the diagonal;
                // header row and column 0 make level numbers cell positions.
                for (auto [col, row] : {std::pair{p.i, p.j}, std::pair{p.j, p.i}}) {
                    grid->setcell(col, row, v);
                    // The colour follows p even where Q is printed.
                    grid->setcellcolor(col, row, twpcolour(p.p));
                }
            }
        } else {
            // Only cells sharing a level of A or B are compared: a 2 x 2 design gives 4 pairs, so
            // 5 rows with the header.
            const auto pairs = tukeycells(t);
            grid->setfixed(0, 1);
            grid->setcolcount(4);
            grid->setrowcount(static_cast<int>(pairs.size()) + 1);
            grid->setcell(2, 0, QStringLiteral("Q"));
            grid->setcell(3, 0, QStringLiteral("p"));
            auto cellname = [&](int a, int b) {
                // Levels count from 1 and the name lists from 0.
                return anames.value(a - 1) + QStringLiteral("-") + bnames.value(b - 1);
            };
            int row = 1;
            for (const Ttukeycell& p : pairs) {
                grid->setcell(0, row, cellname(p.a, p.b));
                grid->setcell(1, row, cellname(p.a2, p.b2));
                grid->setcell(2, row, g4(p.Q));
                grid->setcell(3, row, g4(p.p));
                for (int col = 0; col < 3; ++col)
                    grid->setcellcolor(col, row, pairplaincolor);
                grid->setcellcolor(3, row, twpcolour(p.p));
                ++row;
            }
        }
    }
    grid->endupdate();
    anova_HTMLText->setmarkup(text);
    return true;
}
