/*
 * Runs eight tests on two independent samples and writes each result as rich text to its own tab.
 * The entry is execute: it checks the count fields and the selection, keeps the values in vec1 and
 * vec2, fills the Mood tab directly and passes the other seven tests to runtests, which builds
 * their texts in a task and then sets the panes. The Recompute buttons send one test down the same
 * path, on the samples of the last successful execute. Tests must not overlap, because kstests
 * sorts the shared samples in place.
 */
#include "analyses/univariate/twosampleUnit.h"

#include <cmath>
#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/univariate/ranktests.h"
#include "analyses/univariate/twosample.h"
#include "analyses/univariate/unitexts.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

// Applies to bootstrap counts only. Permutation counts have no cap here beyond the range of the
// int32_t they are read into.
constexpr int32_t maxbootstrap = 100000000;

} // namespace

TtwosampleForm::TtwosampleForm(QWidget* owner)
    : TtaskForm(owner, QStringLiteral("Two-sample tests"), QStringLiteral("twosample.htm")) {
    // Has to exist before the first addtab call, which makes it the parent of each page.
    TabControl1 = new QTabWidget(this);
    t_HTMLText = addtab(QStringLiteral("t test"),
                        {{QStringLiteral("Bootstrap N:"), &bootEdit}, {QStringLiteral("Permutation N:"), &permEdit}},
                        &computeButton, &TtwosampleForm::computeButtonClick);
    F_HTMLText = addtab(QStringLiteral("F test"), {{QStringLiteral("Permutation N:"), &F_permEdit}}, &F_computeButton,
                        &TtwosampleForm::F_computeButtonClick);
    mann_HTMLText = addtab(QStringLiteral("Mann-Whitney"), {{QStringLiteral("Permutation N:"), &mann_permEdit}},
                           &mann_computeButton, &TtwosampleForm::mann_computeButtonClick);
    mood_HTMLText = addtab(QStringLiteral("Mood median"), {}, nullptr, nullptr);
    ks_HTMLText = addtab(QStringLiteral("Kolm-Smirnov"), {{QStringLiteral("Permutation N:"), &ks_permEdit}},
                         &ks_computeButton, &TtwosampleForm::ks_computeButtonClick);
    ad_HTMLText = addtab(QStringLiteral("Anderson"), {}, nullptr, nullptr);
    es_HTMLText = addtab(QStringLiteral("Epps-Singleton"), {}, nullptr, nullptr);
    cvar_HTMLText = addtab(QStringLiteral("Coeff of variation"), {{QStringLiteral("Bootstrap N:"), &CV_bootEdit}},
                           &cvar_computeButton, &TtwosampleForm::cvar_computeButtonClick);
    // The field pointers are filled in by addtab, so the defaults can be set only after all tabs
    // are built.
    for (QLineEdit* e : {bootEdit, permEdit, F_permEdit, mann_permEdit})
        e->setText(QStringLiteral("9999"));
    for (QLineEdit* e : {ks_permEdit, CV_bootEdit})
        e->setText(QStringLiteral("999"));
    // Stays until runtests replaces it with the result or the cancel message.
    t_HTMLText->setmarkup(QStringLiteral("Computing ..."));
    settabs(TabControl1);
    resize(860, 440);
}

// The task reads the samples: it ends before they go.
TtwosampleForm::~TtwosampleForm() { stoptask(); }

// Builds one page with a result pane and, if button is not null, a row of labelled fields with a
// Recompute button below it. The new widgets are handed back through the addresses in fields and
// button, so those must point to members that outlive the call. With a null button, fields is
// ignored and click is never used. Qt parents own all the widgets.
TresultText* TtwosampleForm::addtab(const QString& caption, const std::vector<std::pair<QString, QLineEdit**>>& fields,
                                    QPushButton** button, void (TtwosampleForm::*click)()) {
    auto* page = new QWidget(TabControl1);
    auto* column = new QVBoxLayout(page);
    auto* text = new TresultText(page);
    // The stretch factor 1 gives the pane the spare height, while the button row keeps its natural
    // size.
    column->addWidget(text, 1);
    if (button) {
        auto* panel = new QHBoxLayout;
        for (const auto& [label, edit] : fields) {
            panel->addWidget(new QLabel(label, page));
            *edit = new QLineEdit(page);
            (*edit)->setAlignment(Qt::AlignRight);
            (*edit)->setFixedWidth(80);
            panel->addWidget(*edit);
        }
        *button = new QPushButton(QStringLiteral("Recompute"), page);
        panel->addWidget(*button);
        // Takes up the width to the right, so that fields and button stay together at the left.
        panel->addStretch(1);
        column->addLayout(panel);
        // click is captured by value because the parameter is gone when the button is pressed.
        connect(*button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    }
    TabControl1->addTab(page, caption);
    return text;
}

// Accepts a bootstrap count from 1 to maxbootstrap or a permutation count from 0 up. On failure
// value is left untouched, so the caller must not use it unless the result is true. Zero is valid
// for permutations (no shuffles) but not for the bootstrap, whose routines need at least one
// replicate.
bool TtwosampleForm::readcount(const QLineEdit* edit, bool bootstrap, int32_t& value) {
    int32_t v = 0;
    if (!readinteger(edit->text(), v))
        return false;
    if (bootstrap && v < 1) {
        showerror(QStringLiteral("Bootstrap N must be at least 1"));
        return false;
    }
    if (bootstrap && v > maxbootstrap) {
        showerror(QStringLiteral("Bootstrap N must be at most %1").arg(maxbootstrap));
        return false;
    }
    if (!bootstrap && v < 0) {
        showerror(QStringLiteral("Permutation N must not be negative"));
        return false;
    }
    value = v;
    return true;
}

// All five buttons are switched together, not just the one pressed, because the tests share vec1
// and vec2. A test started while kstests is sorting them would read values in the middle of being
// moved.
void TtwosampleForm::setbusy(bool busy) {
    TtaskForm::setbusy(busy);
    for (QPushButton* b : {computeButton, F_computeButton, mann_computeButton, ks_computeButton, cvar_computeButton})
        b->setEnabled(!busy);
}

// Validates everything before it changes any member, so a refused selection or count leaves the
// previous samples in place and Recompute still works on them. While a task is running it returns
// at once, since that task reads the members replaced below.
void TtwosampleForm::execute() {
    if (processing)
        return;
    int32_t boot, perm, fperm, mannperm, ksperm, cvboot;
    // The chain stops at the first field that is refused, so at most one bad field is handled per
    // attempt. Past this point all six counts are set.
    if (!readcount(permEdit, false, perm) || !readcount(bootEdit, true, boot) || !readcount(F_permEdit, false, fperm) ||
        !readcount(mann_permEdit, false, mannperm) || !readcount(ks_permEdit, false, ksperm) ||
        !readcount(CV_bootEdit, true, cvboot))
        return;
    TcolumnsP selected;
    if (!mainForm->getcolumns(selected)) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    // Must come before the test for fewer than two columns, which would otherwise send an empty
    // selection to the group split.
    if (selected->numcolumns == 0) { // only group columns
        showerror(QStringLiteral("No data selected"));
        return;
    }
    TcolumnsP samples;
    // Exactly one value column is left here, and its groups become the samples. Two or more
    // columns are taken as they are, so three columns fail the next check.
    if (selected->numcolumns < 2)
        mainForm->getgroups_ascolumns(selected, samples);
    else
        samples = std::move(selected);
    if (samples->numcolumns != 2) {
        showerror(QStringLiteral("Two columns or groups must be selected"));
        return;
    }
    // A "String" column is a sample without values.
    TarrayD values1 = presentvalues(*samples->columnlist[0]), values2 = presentvalues(*samples->columnlist[1]);
    // Values start at index 1 and slot 0 is unused, so a size of 4 means 3 values. This also
    // guarantees N1 and N2 of at least 3 for the divisions in manntests.
    if (values1.size() < 4 || values2.size() < 4) {
        showerror(QStringLiteral("At least 3 values required for each sample"));
        return;
    }
    columns = std::move(samples);
    // col1 and col2 are plain pointers into columns, which owns them. They must be set again
    // whenever columns is replaced.
    col1 = columns->columnlist[0].get();
    col2 = columns->columnlist[1].get();
    vec1 = std::move(values1);
    vec2 = std::move(values2);
    // The unused slot 0 is subtracted: a vector of size 11 holds 10 values. The sizes are read
    // from vec1 and vec2 because values1 and values2 have just been moved from.
    N1 = static_cast<int32_t>(vec1.size()) - 1;
    N2 = static_cast<int32_t>(vec2.size()) - 1;
    show();
    // Runs directly, not in the task, and has to finish before runtests, where kstests reorders
    // the samples it reads.
    moodtests();
    // The order matters: the t, F and Mann-Whitney tests see the values in column order, while the
    // tests after kstests see each sample in ascending order. The random draws pick values by
    // position, so moving kstests changes which values a given series of draws selects.
    runtests({{t_HTMLText, [this, perm, boot](const Tcancelprobe& c) { return ttests(perm, boot, c); }},
              {F_HTMLText, [this, fperm](const Tcancelprobe& c) { return Ftests(fperm, c); }},
              {mann_HTMLText, [this, mannperm](const Tcancelprobe& c) { return manntests(mannperm, c); }},
              {ks_HTMLText, [this, ksperm](const Tcancelprobe& c) { return kstests(ksperm, c); }},
              {ad_HTMLText, [this](const Tcancelprobe& c) { return adtest(c); }},
              {es_HTMLText, [this](const Tcancelprobe&) { return eppstest(); }},
              {cvar_HTMLText, [this, cvboot](const Tcancelprobe& c) { return cvartests(cvboot, c); }}});
}

// The first lambda computes the texts and touches no widget, as Qt permits widget access only from
// the GUI thread; the second puts them in the panes. A new test must therefore return its text
// instead of setting its pane.
void TtwosampleForm::runtests(
    const std::vector<std::pair<TresultText*, std::function<QString(const Tcancelprobe&)>>>& tests) {
    // Held by shared pointers because both lambdas use them and may outlive this call.
    auto texts = std::make_shared<std::vector<QString>>(tests.size());
    auto cancelled = std::make_shared<bool>(false);
    runtask(
        [tests, texts, cancelled](const Tcancelprobe& cancel) {
            for (size_t i = 0; i < tests.size() && !cancel(); ++i)
                (*texts)[i] = guardedtest([&] { return tests[i].second(cancel); });
            *cancelled = cancel();
        },
        [this, tests, texts, cancelled] {
            for (size_t i = 0; i < tests.size(); ++i)
                tests[i].first->setmarkup(*cancelled ? QStringLiteral("Computation cancelled<br>") : (*texts)[i]);
        });
}

// Separate from recompute because the t test takes two counts, permutations and bootstrap
// replicates.
void TtwosampleForm::computeButtonClick() {
    int32_t perm, boot;
    if (processing || !columns || !readcount(permEdit, false, perm) || !readcount(bootEdit, true, boot))
        return;
    runtests({{t_HTMLText, [this, perm, boot](const Tcancelprobe& c) { return ttests(perm, boot, c); }}});
}

// Common path of the four buttons whose test takes a single count. Does nothing before the first
// successful execute, when columns is still null.
void TtwosampleForm::recompute(const QLineEdit* edit, bool bootstrap, TresultText* pane,
                               const std::function<QString(int, const Tcancelprobe&)>& test) {
    int32_t count;
    if (processing || !columns || !readcount(edit, bootstrap, count))
        return;
    // test is captured as a copy: the reference is to a temporary made in the button handler,
    // which ends when that handler returns.
    runtests({{pane, [test, count](const Tcancelprobe& c) { return test(count, c); }}});
}

void TtwosampleForm::F_computeButtonClick() {
    recompute(F_permEdit, false, F_HTMLText, [this](int P, const Tcancelprobe& c) { return Ftests(P, c); });
}

void TtwosampleForm::mann_computeButtonClick() {
    recompute(mann_permEdit, false, mann_HTMLText, [this](int P, const Tcancelprobe& c) { return manntests(P, c); });
}

void TtwosampleForm::ks_computeButtonClick() {
    recompute(ks_permEdit, false, ks_HTMLText, [this](int P, const Tcancelprobe& c) { return kstests(P, c); });
}

void TtwosampleForm::cvar_computeButtonClick() {
    recompute(CV_bootEdit, true, cvar_HTMLText, [this](int B, const Tcancelprobe& c) { return cvartests(B, c); });
}

// ---------------------------------------------------------------------------------------------
// The texts

QString TtwosampleForm::ttests(int P, int B, const Tcancelprobe& cancel) {
    // Each bootstrap replicate draws N1 + N2 random values, so two samples of 50 with 9999
    // replicates take 999900 draws before the permutations begin.
    const Tmeantests r = meantests(vec1, vec2, P, B, cancel);
    QString s = headline(QStringLiteral("Tests for equal means"), *col1, *col2, 220);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 220, 320, QString::number(N2), "<br>");
    s += twovalues(QStringLiteral("<b>Mean:</b>"), g5(r.m1), 220, 320, g5(r.m2), "<br>");
    s += QStringLiteral("<b>95% conf.:</b>") + ind(100) + interval(r.m1 - r.h1, r.m1 + r.h1) + ind(220) +
         QStringLiteral("<b>95% conf.:</b>") + ind(320) + interval(r.m2 - r.h2, r.m2 + r.h2) + QStringLiteral("<br>");
    s += twovalues(QStringLiteral("<b>Variance:</b>"), g5(r.v1), 220, 320, g5(r.v2), "<br><br>");
    // The remaining fields still hold their defaults in this case, so they must not be printed.
    if (r.zerovariance)
        return s + QStringLiteral("<b>Zero variance, can not perform tests<br>");
    s += QStringLiteral("<b>Difference between means:</b>") + ind(220) + g5(r.d) + QStringLiteral("<br>");
    // r.d is an absolute difference, but its interval may reach below zero: d = 0.5 with h = 0.8
    // gives -0.3 to 1.3.
    s += QStringLiteral("<b>95% conf. interval (parametric):</b>") + ind(220) + interval(r.d - r.h, r.d + r.h) +
         QStringLiteral("<br>");
    s += QStringLiteral("<b>95% conf. interval (bootstrap):</b>") + ind(220) + interval(r.bootlo, r.boothi) +
         QStringLiteral("<br><br>");
    const QString psame = QStringLiteral("<b><i>p</i> (same mean)</b>:");
    // The signs of t and Welch's t are dropped, in line with the unsigned difference above.
    s += QStringLiteral("<b><i>t</i> :</b>") + ind(100) + g5(std::fabs(r.t)) + ind(220) + psame + ind(320) + g5(r.p) +
         ind(440) + QStringLiteral("<b>Critical <i>t</i> value (p=0.05):</b>") + ind(600) + g5(r.tc) +
         QStringLiteral("<br>");
    s += QStringLiteral("<b>Uneq. var. <i>t</i> :</b>") + ind(100) + g5(std::fabs(r.tw)) + ind(220) + psame + ind(320) +
         g5(r.pw) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Monte Carlo permutation:</b>") + ind(220) + psame + ind(320) + g5(r.pmc) +
         QStringLiteral("<br>");
    // Set for at most 26 pooled values. Two samples of 13 are the largest case, with 10400600
    // splits to go through.
    if (r.exact)
        s += QStringLiteral("<b>Exact permutation:</b>") + ind(220) + psame + ind(320) + g5(r.pexact) +
             QStringLiteral("<br>");
    return s;
}

QString TtwosampleForm::Ftests(int P, const Tcancelprobe& cancel) {
    const Tvartests r = vartests(vec1, vec2, P, cancel);
    QString s = headline(QStringLiteral("Tests for equal variances"), *col1, *col2, 200);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 200, 310, QString::number(N2), "<br>");
    s += twovalues(QStringLiteral("<b>Variance:</b>"), g5(r.v1), 200, 310, g5(r.v2), "<br><br>");
    // As in ttests, the fields printed below are unset when a sample has no variance.
    if (r.zerovariance)
        return s + QStringLiteral("<b>Zero variance, can not perform tests</b><br>");
    const QString psame = QStringLiteral("<b><i>p</i> (same var.)</b>:");
    s += QStringLiteral("<b><i>F</i> :</b>") + ind(100) + g5(r.F) + ind(200) + psame + ind(310) + g5(r.p) +
         QStringLiteral("<br>");
    s += QStringLiteral("<b>Critical <i>F</i> value (p=0.05):</b>") + ind(200) + g5(r.Fc) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Monte Carlo permutation:</b>") + ind(200) + psame + ind(310) + g5(r.pmc) +
         QStringLiteral("<br>");
    if (r.exact)
        s += QStringLiteral("<b>Exact permutation:</b>") + ind(200) + psame + ind(310) + g5(r.pexact);
    return s;
}

QString TtwosampleForm::manntests(int P, const Tcancelprobe& cancel) {
    const Tmannwhitney r = mannwhit(vec1, vec2, N1, N2, P, cancel);
    QString s = headline(QStringLiteral("Tests for equal medians"), *col1, *col2, 200);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 200, 310, QString::number(N2), "<br>");
    // The members assigned below keep their earlier values on this path.
    if (!r.computed)
        return s + QStringLiteral("<br>All values are equal: <i>p</i> (same med.) = 1<br>");
    sum1 = r.R1;
    sum2 = r.R2;
    // The smallest rank sum the first sample can have, 1 + 2 + ... + N1: for N1 = 4 it is 10. The
    // 1.0 makes the product a double before it can overflow an integer.
    c1 = N1 * (N1 + 1.0) / 2.0;
    // The cast comes before the multiplication because the product can exceed int32_t: 50000 times
    // 50000 is 2500000000, above the limit of 2147483647.
    c2 = static_cast<double>(N1) * N2;
    // Dividing by the sample size makes samples of unequal size comparable. If three values all
    // lie below three others, the rank sums 6 and 15 give mean ranks 2 and 5.
    s += twovalues(QStringLiteral("<b>Mean rank:</b>"), g5(r.R1 / N1), 200, 310, g5(r.R2 / N2), "<br><br>");
    s += QStringLiteral("<b>Mann-Whitn <i>U </i>:</b>") + ind(100) + g5(r.U) + QStringLiteral("<br>");
    const QString psame = QStringLiteral("<b><i>p</i> (same med.)</b>:");
    s += QStringLiteral("<b><i>z</i> :</b>") + ind(100) + g5(r.z) + ind(200) + psame + ind(310) + g5(r.p) +
         QStringLiteral("<br>");
    s += QStringLiteral("<b>Monte Carlo permutation:</b>") + ind(200) + psame + ind(310) + g5(r.pmc) +
         QStringLiteral("<br>");
    if (r.exact)
        s += QStringLiteral("<b>Exact permutation:</b>") + ind(200) + psame + ind(310) + g5(r.pexact);
    return s;
}

// Sets its pane itself, unlike the other tests, so it must be called on the GUI thread and not
// through runtests.
void TtwosampleForm::moodtests() {
    const Tmoodtest r = moodtest(vec1, vec2);
    QString s = headline(QStringLiteral("Tests for equal medians"), *col1, *col2, 200);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 200, 310, QString::number(N2), "<br><br>");
    s += QStringLiteral("<b>Chi<sup>2</sup>:</b>") + ind(100) + g5(r.chi2) + ind(200) +
         QStringLiteral("<b><i>p</i> (same med.):</b>") + ind(310) + g5(r.p) + QStringLiteral("<br>");
    mood_HTMLText->setmarkup(s);
}

QString TtwosampleForm::kstests(int P, const Tcancelprobe& cancel) {
    // The :: is required, since the member of the same name hides the free function. The call
    // leaves vec1 and vec2 sorted, also for any later Recompute; the multiset of values and the
    // counts N1 and N2 do not change.
    const Tkstests r = ::kstests(vec1, vec2, P, cancel);
    QString s = headline(QStringLiteral("Kolmogorov-Smirnov test for equal distributions"), *col1, *col2, 200);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 200, 310, QString::number(N2), "<br><br>");
    const QString psame = QStringLiteral("<b><i>p</i> (same dist.)</b>:");
    s += QStringLiteral("<b><i>D</i> :</b>") + ind(100) + g5(r.D) + ind(200) + psame + ind(310) + g5(r.p) +
         QStringLiteral("<br>");
    s += QStringLiteral("<b>Monte Carlo permutation:</b>") + ind(200) + psame + ind(310) + g5(r.pmc) +
         QStringLiteral("<br>");
    return s;
}

QString TtwosampleForm::adtest(const Tcancelprobe& cancel) {
    const Tadtest r = ::adtest(vec1, vec2, cancel);
    QString s = headline(QStringLiteral("Anderson-Darling test for equal distributions"), *col1, *col2, 230);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 230, 330, QString::number(N2), "<br><br>");
    s += QStringLiteral("<b><i>A<sup>2</sup><sub>mn</sub></i> :</b>") + ind(100) + g5(r.A2) + QStringLiteral("<br>");
    const QString psame = QStringLiteral("<b><i>p</i> (same dist.)</b>:");
    s += QStringLiteral("<b><i>Z</i> :</b>") + ind(100) + g5(r.T) + ind(230) + psame + ind(330) + g4(r.p) +
         QStringLiteral("<br>");
    // Depends on the pooled count: 1999 + 2000 values are permuted, 2000 + 2000 are not. The 999
    // in the text is typed in and has to follow adpermutations if that constant changes.
    if (r.perm)
        s += QStringLiteral("<b>Monte Carlo permutation, N=999:</b>") + ind(230) + psame + ind(330) + g5(r.pperm) +
             QStringLiteral("<br>");
    else
        s += QStringLiteral("<br>Monte Carlo permutation test not executed because of large sample size<br>");
    return s;
}

QString TtwosampleForm::eppstest() {
    // Takes no cancel probe, so once started it runs to its end and a cancel takes effect
    // afterwards.
    const Teppstest r = ::eppstest(vec1, vec2);
    if (!r.defined)
        return QStringLiteral("Epps-Singleton statistic undefined for these data (no spread between the pooled "
                              "quartiles)<br>");
    QString s = headline(QStringLiteral("Test for equal distributions"), *col1, *col2, 200);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 200, 310, QString::number(N2), "<br><br>");
    s += QStringLiteral("<b><i>W2</i> :</b>") + ind(100) + g5(r.W2) + ind(200) +
         QStringLiteral("<b><i>p</i> (same dist.)</b>:") + ind(310) + g5(r.p) + QStringLiteral("<br><br>");
    if (r.corrected)
        s += QStringLiteral("Small sample correction was applied<br><br>");
    // The comparison is strict: p = 0.05 exactly is reported as not significant. The verdict uses
    // the unrounded p, so the printed value may look like 0.05 and still be significant.
    s += r.p < 0.05 ? QStringLiteral("Distributions are significantly different<br>")
                    : QStringLiteral("Distributions are not significantly different<br>");
    return s;
}

QString TtwosampleForm::cvartests(int B, const Tcancelprobe& cancel) {
    const Tcvtest r = cvtest(vec1, vec2, B, cancel);
    QString s = headline(QStringLiteral("Fligner-Kileen test for equal coefficients of variation"), *col1, *col2, 220);
    s += twovalues(QStringLiteral("<b>N:</b>"), QString::number(N1), 220, 330, QString::number(N2), "<br>");
    // Holds the number of the offending column, which goes straight into the message. If both
    // samples have such values, only column 1 is named.
    if (r.nonpositive)
        return s + QStringLiteral("<b>Zero or negative value in column %1</b><br>").arg(r.nonpositive);
    s += twovalues(QStringLiteral("<b>CV:</b>"), g5(r.cv1), 220, 330, g5(r.cv2), "<br>");
    s += QStringLiteral("<b>95% conf.:</b>") + ind(100) + interval(r.lo1, r.hi1) + ind(220) +
         QStringLiteral("<b>95% conf.:</b>") + ind(330) + interval(r.lo2, r.hi2) + QStringLiteral("<br><br>");
    s += QStringLiteral("<b><i>T </i>:</b>") + ind(100) + g5(r.T) + QStringLiteral("<br>") +
         QStringLiteral("<b>Expected <i>T </i>:</b>") + ind(100) + g5(r.E) + QStringLiteral("<br>");
    // T and E are valid even without a standard error, so they are already in the text; only z and
    // the two p values are left out.
    if (r.zerose)
        return s + QStringLiteral("<br>Zero standard error on <i>T</i>, <i>z</i> test failed<br>");
    s += QStringLiteral("<b><i>z </i>:</b>") + ind(100) + g5(r.z) + QStringLiteral("<br>");
    s += QStringLiteral("<b><i>p</i> (one-tailed):</b>") + ind(100) + g5(r.p1) + QStringLiteral("<br>");
    s += QStringLiteral("<b><i>p</i> (two-tailed):</b>") + ind(100) + g5(r.p2) + QStringLiteral("<br>");
    return s;
}
