/*
 * Presents the richness estimates of a selected block as text, first those of the data and then
 * the bootstrap summary. execute validates and stores the block, and compute turns the stored
 * block into markup, so compute must not run before a selection has been accepted. The values pass
 * through divformat, so an undefined deviation appears as "NA".
 */
#include "analyses/diversity/quadratUnit.h"

#include "analyses/diversity/divform.h"
#include "analyses/diversity/quadrat.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

QString quadratind(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

// A bold caption, the value at 100 and the standard deviation (or a text) at 200, a line break.
QString quadratline(const char* caption, const QString& value, const QString& sd) {
    return QStringLiteral("<b>") + QString::fromLatin1(caption) + QStringLiteral("</b>") + quadratind(100) + value +
           quadratind(200) + sd + QStringLiteral("<br>");
}

QString quadratg6(double v) { return divformat(v, 6); }

} // namespace

TquadratForm::TquadratForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Quadrat richness"), QStringLiteral("quadratrichness.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(440, 360);
}

void TquadratForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    // The second-order jackknife divides by m - 1, so a single quadrat cannot be handled.
    if (selected->numcolumns < 2) {
        showerror(QStringLiteral("At least two columns (samples) required"));
        return;
    }
    arr = std::move(selected);
    n = arr->numrows;
    m = arr->numcolumns;
    compute();
    show();
}

void TquadratForm::compute() {
    // The resampling draws new random numbers at each call, so the lower half of the text may
    // change between calls on the same data while the upper half stays.
    const Tquadratresult r = quadratrichness(arr->arr, n, m);
    const Tquadratestimates& o = r.observed;
    // The result carries deviations for Chao 2 and Jackknife 1 alone; the other two lines get this
    // fixed text.
    const QString NA = QStringLiteral("NA");
    QString s =
        QStringLiteral("<b>Original data set:</b>") + quadratind(200) + QStringLiteral("<b>Standard devs:</b><br><br>");
    s += QStringLiteral("<b>Observed S:</b>") + quadratind(100) + QString::number(o.Sobs) + QStringLiteral("<br>");
    s += quadratline("Chao 2:", quadratg6(o.chao2), quadratg6(r.chao2sd));
    s += quadratline("Jackknife 1:", quadratg6(o.jack1), quadratg6(r.jack1sd));
    s += quadratline("Jackknife 2:", quadratg6(o.jack2), NA);
    s += quadratline("Bootstrap:", quadratg6(o.boot), NA) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Bootstrap replicates, means:</b>") + quadratind(200) +
         QStringLiteral("<b>Standard devs:</b><br><br>");
    // The order must match that of mean and sd in Tquadratresult, as the loop pairs them by index.
    const char* const captions[4] = {"Chao 2:", "Jackknife 1:", "Jackknife 2:", "Bootstrap:"};
    for (int i = 0; i < 4; ++i)
        s += quadratline(captions[i], quadratg6(r.mean[i]), quadratg6(r.sd[i]));
    TMSFMXHTMLText1->setmarkup(s);
}
