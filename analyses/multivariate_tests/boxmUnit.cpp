#include "analyses/multivariate_tests/boxmUnit.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include "analyses/multivariate_tests/boxm.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "numlib/messages.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

constexpr int replicates = 1999;

QString resultline(const QString& label, const QString& value) {
    return label + indent(150) + value + QStringLiteral("<br>");
}

} // namespace

TboxmForm::TboxmForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Box's M test for equal var-covar"), QStringLiteral("boxm.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    // An activity indicator: a busy bar without a known end.
    AniIndicator1 = new QProgressBar(this);
    AniIndicator1->setRange(0, 0);
    AniIndicator1->setTextVisible(false);
    AniIndicator1->setFixedWidth(80);
    AniIndicator1->hide();
    buttonpanel->insertWidget(0, AniIndicator1);
    resize(420, 260);
}

void TboxmForm::execute() {
    if (processing)
        return;
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    const QString refusal = QString::fromStdString(boxmcheck(selected->arr, selected->numrows, selected->numcolumns,
                                                             selected->group1nums, selected->numgroups1));
    if (!refusal.isEmpty()) {
        showerror(refusal);
        return;
    }
    arr = std::move(selected);
    n = arr->numrows;
    r = arr->numcolumns;
    g = arr->numgroups1;
    compute();
    show();
}

void TboxmForm::compute() {
    if (!arr)
        return;
    AniIndicator1->show();
    AniIndicator1->setEnabled(true);
    closeButton->setEnabled(false);
    beginprocessing();
    nlkeepalive();
    const Tboxmresult t = boxm(arr->arr, n, r, arr->group1nums, g, replicates);
    const auto finish = [this] {
        AniIndicator1->hide();
        closeButton->setEnabled(true);
        endprocessing();
    };
    if (!t.error.empty()) {
        showerror(QString::fromStdString(t.error));
        finish();
        return;
    }
    QString text = QStringLiteral("<b>Box\u00B4s <i>M</i> test</b><br><br>") +
                   resultline(QStringLiteral("<b>Box\u00B4s <i>M</i>:</b>"), f5(t.M)) +
                   resultline(QStringLiteral("<b><i>F</i>:</b>"), f5(t.F)) +
                   resultline(QStringLiteral("<b><i>df1; df2</i>:</b>"), f5(t.df1) + QStringLiteral("; ") + f5(t.df2)) +
                   resultline(QStringLiteral("<b><i>p</i> (equal var-covar):</b>"),
                              t.pvalid ? f5(t.p) : QStringLiteral("N/A"));
    if (t.montecarlo) {
        text += resultline(QStringLiteral("<b>Monte Carlo <i>p</i>:</b>"), f5(t.pmc));
    } else {
        if (!t.mcerror.empty())
            showerror(QString::fromStdString(t.mcerror));
        text += QStringLiteral("Monte Carlo test failed");
    }
    finish();
    AniIndicator1->setEnabled(false);
    TMSFMXHTMLText1->setmarkup(text);
}
