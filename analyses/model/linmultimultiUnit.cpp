/*
 * Fits several dependent variables on several independent ones and shows the overall MANOVA in a
 * row of labels above a grid with three stacked tables. execute reads the selection, asks how many
 * leading columns are dependent, checks the sizes, fills missing values and stores matrix and
 * counts in the members. compute then works from those members alone, reports failure through err
 * and lets go of the matrix when it ends, so each new computation has to start from execute. The
 * window is shown only when err is still 0.
 */
#include "analyses/model/linmultimultiUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "analyses/model/regression.h"
#include "analyses/model/regressionpanes.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TlinmultimultiForm::TlinmultimultiForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Multivariate multiple linear regression"),
                    QStringLiteral("linearmod_multimulti.htm")) {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* Panel2 = new QGroupBox(QStringLiteral("Overall MANOVA"), body);
    auto* values = new QGridLayout(Panel2);
    const char* const captions[] = {"Wilks' lambda:", "F:", "df1:", "df2:", "p(regression)"};
    // Addresses of the member pointers, so that the loop below both creates each label and stores
    // it in its member. The order must match captions.
    QLabel** labels[] = {&lambdaLabel, &FLabel, &df1Label, &df2Label, &pregLabel};
    for (int i = 0; i < 5; ++i) {
        // Captions take the even columns and values the odd ones: for i = 2, "df1:" goes to column
        // 4 and its value to column 5.
        values->addWidget(new QLabel(QString::fromLatin1(captions[i]), Panel2), 0, 2 * i);
        *labels[i] = new QLabel(Panel2);
        (*labels[i])->setMinimumWidth(60);
        values->addWidget(*labels[i], 0, 2 * i + 1);
    }
    layout->addWidget(Panel2);
    TMSFMXGrid1 = new TresultGrid(body);
    TMSFMXGrid1->setfixed(0, 0);
    TMSFMXGrid1->setcolcount(7);
    layout->addWidget(TMSFMXGrid1, 1);
    setpane(body);
    resize(640, 480);
}

// Every check comes before the first member is changed, so a cancelled dialog or refused input
// leaves the state of the window alone.
void TlinmultimultiForm::execute() {
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    QString text;
    if (!inputquery(QStringLiteral("Linear regression"), QStringLiteral("Number of dependent vars:"), text) ||
        text.isEmpty())
        return;
    int32_t d = 0;
    if (!readinteger(text, d))
        return;
    if (d < 1) {
        showerror(QStringLiteral("At least one dependent variable required"));
        return;
    }
    // One column at least must remain as independent variable: with 5 columns selected, d can run
    // from 1 to 4.
    if (d >= selection->numcolumns) {
        showerror(QStringLiteral("At least one independent variable required"));
        return;
    }
    // With 6 columns and d = 2 there are 4 independent variables, so 5 rows are the least
    // accepted. That minimum leaves n - p - 1 = 0 degrees of freedom, the case compute marks with
    // "NA".
    const int rows = selection->numrows, indep = selection->numcolumns - d;
    if (rows <= indep) {
        showerror(QStringLiteral("Need more rows than independent variables"));
        return;
    }
    // Works in place on the selection's own matrix, so afterwards filled values can't be told from
    // measured ones.
    meanimpute(selection->arr);
    arr = std::move(selection);
    depn = d;
    n = rows;
    p = indep;
    // compute only ever sets err to 1, so without this reset one failure would keep the window
    // hidden in later runs.
    err = 0;
    compute();
    if (err == 0)
        show();
}

void TlinmultimultiForm::compute() {
    if (!arr)
        return;
    const Tlinmultimultiresult r = linmultimulti(arr->arr, n, depn, p);
    // Returns before any label or cell is touched; err = 1 keeps execute from showing the window.
    if (r.singular) {
        showerror(QStringLiteral("Matrix not invertible - multiple regression failed"));
        err = 1;
        arr.reset();
        return;
    }
    const auto g4 = [](double v) { return regnumber(v, 4); };
    // col counts from 1 while colnames starts at 0. Dependent variables are columns 1 to d and
    // independent ones follow: with d = 2, name(3) is the first independent variable and reads
    // colnames[2]. It reads through arr, which must therefore live until the grid is filled.
    const auto name = [this](int col) { return QString::fromStdString(arr->colnames[static_cast<size_t>(col - 1)]); };
    const QString error = QStringLiteral("error");

    df1Label->setText(QString::number(static_cast<int>(r.df1)));
    df2Label->setText(g4(r.df2));
    // This message and the one for a singular residual matrix leave err at 0, so the tables are
    // still filled and the window still opens.
    if (r.toofew)
        showerror(QStringLiteral("Need two more cases than variables for MANOVA"));
    // Lambda is withheld only for these two states, whereas F and p need ok; any other state shows
    // lambda beside two "error" entries.
    const bool nolambda = r.overall.status == Twilksstatus::failed || r.overall.status == Twilksstatus::singular;
    if (r.overall.status == Twilksstatus::singular)
        showerror(QStringLiteral("Singular residual matrix, can not run MANOVA"));
    lambdaLabel->setText(nolambda ? error : g4(r.overall.lambda));
    FLabel->setText(r.overall.status == Twilksstatus::ok ? g4(r.overall.F) : error);
    pregLabel->setText(r.overall.status == Twilksstatus::ok ? g4(r.overall.p) : error);

    TresultGrid* g = TMSFMXGrid1;
    const int d = depn;
    g->beginupdate();
    g->clear();
    g->setcolcount(7);
    // For p = 3 and d = 2 this is 3 + 2 * 5 + 6 = 19: rows 0 to 4 hold the independent variables
    // with title and heads, 5 to 8 the dependent ones, 9 and 10 the next title and heads, 11 to 18
    // two coefficient blocks of 4 rows. A change to one table shifts the row formulas of those
    // below.
    g->setrowcount(p + d * (p + 2) + 6);
    const auto heads = [g](int row, int firstcol, const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i)
            g->setcell(firstcol + i, row, texts[i]);
    };
    g->setcell(0, 0, QStringLiteral("Tests on independent variables"));
    g->mergerow(0);
    heads(1, 1, {"Wilks lambda", "F", "df1", "df2", "p"});
    for (int k = 1; k <= p; ++k) {
        const Tindependenttest& t = r.independents[static_cast<size_t>(k)];
        const int row = k + 1;
        g->setcell(0, row, name(d + k));
        g->setcell(3, row, QString::number(d));
        g->setcell(4, row, g4(t.df2));
        // Blanks columns 2 to 5, including the two degrees of freedom just written, so that the
        // row shows only its name and "error".
        if (t.singular) {
            g->setcell(1, row, error);
            for (int c = 2; c <= 5; ++c)
                g->setcell(c, row, QString());
            continue;
        }
        g->setcell(1, row, t.wilks.status == Twilksstatus::failed ? error : g4(t.wilks.lambda));
        g->setcell(2, row, t.wilks.status == Twilksstatus::ok ? g4(t.wilks.F) : error);
        g->setcell(5, row, t.wilks.status == Twilksstatus::ok ? g4(t.wilks.p) : error);
    }
    g->setcell(0, p + 2, QStringLiteral("Tests on dependent variables"));
    g->mergerow(p + 2);
    heads(p + 3, 1, {"R^2", "F", "df1", "df2", "p"});
    for (int j = 1; j <= d; ++j) {
        const Tdependenttest& t = r.dependents[static_cast<size_t>(j)];
        const int row = p + j + 3;
        g->setcell(0, row, name(j));
        g->setcell(1, row, g4(t.r2));
        g->setcell(3, row, QString::number(p));
        g->setcell(4, row, QString::number(n - p - 1));
        // No error degrees of freedom: F is not defined.
        if (n - p - 1 <= 0) {
            g->setcell(2, row, QStringLiteral("NA"));
            g->setcell(5, row, QStringLiteral("NA"));
        } else {
            g->setcell(2, row, t.Fok ? g4(t.F) : error);
            g->setcell(5, row, t.Fok ? g4(t.p) : error);
        }
    }
    g->setcell(0, p + d + 4, QStringLiteral("Regression coefficients and statistics"));
    g->mergerow(p + d + 4);
    heads(p + d + 5, 2, {"Coeff.", "Std.err.", "t", "p", "R^2"});
    for (int j = 1; j <= d; ++j) {
        // Each dependent variable takes p + 1 rows, the constant and its p slopes: with p = 3 and
        // d = 2 the blocks start at rows 11 and 15.
        const int first = p + d + 6 + (j - 1) * (p + 1);
        g->setcell(0, first, name(j));
        g->setcell(1, first, QStringLiteral("Constant"));
        for (int k = 1; k <= p; ++k)
            g->setcell(1, first + k, name(d + k));
        fillcoefficients(g, first, 2, r.coefficients[static_cast<size_t>(j)]);
    }
    g->endupdate();
    // The names are already in the grid as text, so the matrix is no longer needed. A later call
    // of compute returns at its first test.
    arr.reset();
}
