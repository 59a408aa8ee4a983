/*
 * Shows repeated-measures tests on a block with one subject per row and one treatment per column.
 * Loading a block checks its size and completeness, stores it in arr and then runs the ANOVA with
 * Tukey's comparisons, the Friedman test and the pairwise Wilcoxon tests. The Wilcoxon results
 * stay in wilcox, so choosing another display mode refills the table without testing again. The
 * order matters: arr must be set before any test, and friedman must run before fillwilcox.
 */
#include "analyses/univariate/onewayRepmeasUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include "analyses/univariate/onewayrepmeas.h"
#include "analyses/univariate/pairtables.h"
#include "analyses/univariate/unitexts.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

TonewayrepmeasForm::TonewayrepmeasForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Several-sample repeated measures tests"),
                    QStringLiteral("onewayrepmeas.htm")) {
    TabControl1 = new QTabWidget(this);
    anova_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(anova_HTMLText, QStringLiteral("Repeated-measures ANOVA"));
    TMSFMXGrid1 = addgridpage(TabControl1, QStringLiteral("Tukey's pairwise"),
                              {new QLabel(QStringLiteral("Tukey's Q below the diagonal, p(same) above the "
                                                         "diagonal. Significant comparisons are pink."))});
    friedman_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(friedman_HTMLText, QStringLiteral("Friedman test"));
    mannwhitCombo = pairmodecombo(nullptr, QStringLiteral("Wilcoxon W"));
    TMSFMXGrid2 = addgridpage(TabControl1, QStringLiteral("Wilcoxon pairwise"), {mannwhitCombo});
    settabs(TabControl1);
    // Changing the mode before a block has been loaded does nothing, because fillwilcox checks
    // arr.
    connect(mannwhitCombo, &QComboBox::currentIndexChanged, this, [this] { fillwilcox(); });
    resize(620, 400);
}

// Names are read from index 0, whereas the values in arr start at row 1 and column 1.
QStringList TonewayrepmeasForm::treatmentnames() const {
    QStringList names;
    for (int j = 0; j < arr->numcolumns; ++j)
        names << QString::fromStdString(arr->colnames[static_cast<size_t>(j)]);
    return names;
}

void TonewayrepmeasForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    const int n = selected->numrows, k = selected->numcolumns;
    if (k < 2 || n < 3) {
        showerror(QStringLiteral("Need at least two columns and three rows for repeated-measures ANOVA"));
        return;
    }
    // One gap is enough to refuse the block: each subject is compared with itself across the
    // treatments, so every row must be complete.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j)
            if (selected->arr[i][j] == MISSING) {
                showerror(QStringLiteral("Missing values not supported for repeated measures ANOVA"));
                return;
            }
    // The former block is replaced only once the new one has passed the checks.
    arr = std::move(selected);
    // The result of anova is not needed to go on: the rank tests are run also when a constant
    // column has stopped the ANOVA. friedman comes before fillwilcox because it computes the pair
    // table and prepares the grid that fillwilcox writes into.
    anova();
    friedman();
    fillwilcox();
    show();
}

bool TonewayrepmeasForm::anova() {
    const int n = arr->numrows, k = arr->numcolumns;
    const Trepmeasanova a = repmeasanova(arr->arr, n, k);
    if (a.novariance) {
        showerror(QStringLiteral("Column contains all equal values (no variance)"));
        return false;
    }
    // Runs after the variance check, since the permutation test takes the observed F, grand mean
    // and subject sum of squares from a completed ANOVA.
    const double permp = permutest(arr->arr, n, k, a.F, a.M, a.SSsubj, repmeaspermutations);
    const auto levenep = [](const Tlevene& t) { return t.defined ? g4(t.p) : QStringLiteral("N/A"); };
    // The within-groups variation is split into error and between subjects, so the total adds only
    // the between and within sums. With 5 subjects and 3 treatments the degrees of freedom are 2 +
    // 12 = 14 in total, and the 12 divide into 8 for error and 4 for subjects. The permutation p
    // has its heading on the line before the error row, at the same indent of 500.
    const QString text =
        QStringLiteral("<b>Test for equal means</b><br><br>") +
        QStringLiteral("<b><ind x=\"150\">Sum of sqrs<ind x=\"250\">df<ind x=\"300\">Mean square<ind x=\"400\"><i>F</i>"
                       "<ind x=\"500\"><i>p</i> (same)</b><br>") +
        markuprow(QStringLiteral("Between groups:"), {{150, g6(a.SStreat)},
                                                      {250, QString::number(a.dftreat)},
                                                      {300, g6(a.MStreat)},
                                                      {400, g4(a.F)},
                                                      {500, g4(a.p)}}) +
        QStringLiteral("<br>") +
        markuprow(QStringLiteral("Within groups:"),
                  {{150, g6(a.SSwithin)}, {250, QString::number(a.dfwithin)}, {300, g6(a.MSwithin)}}) +
        ind(500) + QStringLiteral("<b>Perm. <i>p</i></b><br>") +
        markuprow(QStringLiteral("Error:"),
                  {{150, g6(a.SSerr)}, {250, QString::number(a.dferr)}, {300, g6(a.MSerr)}, {500, g4(permp)}}) +
        QStringLiteral("<br>") +
        markuprow(QStringLiteral("Between subjects:"),
                  {{150, g6(a.SSsubj)}, {250, QString::number(a.dfsubj)}, {300, g6(a.MSsubj)}}) +
        QStringLiteral("<br>") +
        markuprow(QStringLiteral("Total:"), {{150, g6(a.SStreat + a.SSwithin)}, {250, QString::number(a.N - 1)}}) +
        QStringLiteral("<br><br>") +
        QStringLiteral("<b>Levene\u00B4s test, homogeneity of variance, from means<ind x=\"350\"><i>p</i> "
                       "(same):</b>") +
        ind(450) + levenep(a.levene.means) + QStringLiteral("<br>") +
        QStringLiteral("<b>Levene\u00B4s test, from medians<ind x=\"350\"><i>p</i> (same):</b>") + ind(450) +
        levenep(a.levene.medians) + QStringLiteral("<br><br>");
    anova_HTMLText->setmarkup(text);

    // The headers go first, then both halves of one grid are written: Q below the diagonal and p
    // above it.
    writepairheaders(TMSFMXGrid1, treatmentnames());
    writetukeyQ(TMSFMXGrid1, a.tukey, k);
    writetukeyP(TMSFMXGrid1, a.tukey.copenhaverP, k);
    return true;
}

bool TonewayrepmeasForm::friedman() {
    const int n = arr->numrows, k = arr->numcolumns;
    // The leading :: is required, because inside the class the plain name finds this method and
    // not the function that computes the test.
    const Tfriedman f = ::friedman(arr->arr, n, k);
    QString text = QStringLiteral("<b>Test for equal medians</b><br><br><b>chi<sup>2</sup>:</b>") + ind(200) +
                   g5(f.chi2) + ind(300) + QStringLiteral("<b>Degrees of freedom:</b>") + ind(450) +
                   QString::number(k - 1) + QStringLiteral("<br>") +
                   markuprow(QStringLiteral("chi<sup>2</sup>, tie corrected:"), {{200, g5(f.chi2t)}}) +
                   QStringLiteral("<br>") +
                   markuprow(QStringLiteral("chi<sup>2</sup>, continuity corrected:"), {{200, g5(f.chi2c)}}) +
                   QStringLiteral("<br>") +
                   markuprow(QStringLiteral("<i>p</i> (same), asymptotic:"), {{200, g5(f.p)}}) + QStringLiteral("<br>");
    // The exact p is shown only where the test supplied one; the asymptotic p always appears.
    if (f.exact)
        text += markuprow(QStringLiteral("<i>p</i> (same), exact:"), {{200, g5(f.pexact)}}) + QStringLiteral("<br>");
    friedman_HTMLText->setmarkup(text);

    // Only the results and the headers are set here; the cells wait for fillwilcox, which knows
    // the chosen mode.
    wilcox = pairwisewilcoxon(arr->arr, n, k);
    writepairheaders(TMSFMXGrid2, treatmentnames());
    return true;
}

void TonewayrepmeasForm::fillwilcox() {
    if (arr)
        fillpairtable(TMSFMXGrid2, wilcox, mannwhitCombo->currentIndex(), 4);
}
