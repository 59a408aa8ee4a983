/*
 * Runs an annealing engine from a window and shows the outcome in three tabs. execute takes the
 * selected block and voids earlier results; goButtonClick checks the block, has simana set up and
 * run the engine, and then calls the output methods, which read the histories, BSTPRM and EVENTS
 * straight from the engine. The run handles window events from its hooks, so clicks arrive in the
 * middle of it: processing and stoprequested sort these out, and computed keeps the outputs from
 * reading results that do not belong to the current block.
 */
#include "analyses/stratigraphy/conopUnit.h"

#include <cmath>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/stratigraphy/stratcontrols.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphsymbols.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

constexpr int conopbitmapwidth = 424, conopbitmapheight = 370;
constexpr TAlphaColor conopred = 0xFFFF0000, conopblue = 0xFF0000FF;

// A decimal number typed into a parameter field, under the user's decimal separator.
bool conopreaddecimal(const QString& text, double& value) {
    double v = 0;
    // Infinity and NaN are refused too, and value is left untouched on failure.
    if (!parsedecimal(text.trimmed(), v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

TconopForm::TconopForm(QWidget* owner) : TanalysisForm(owner, QStringLiteral("Constrained optimization"), QString()) {
    auto* tabs = new QTabWidget(this);

    auto* control = new QWidget(tabs);
    auto* clayout = new QVBoxLayout(control);
    Tcaptiongrid fields(control);
    coolstepsEdit = fields.field(QStringLiteral("Cooling steps"), QStringLiteral("300"));
    trialsEdit = fields.field(QStringLiteral("Trials per step"), QStringLiteral("20"));
    tempEdit = fields.field(QStringLiteral("Initial temperature"), QStringLiteral("400"));
    // A percentage: 95 is a ratio of 0.95 whatever the decimal separator.
    coolEdit = fields.field(QStringLiteral("Cooling ratio"), QStringLiteral("95"));
    fields.close(clayout);
    auto* start = new QGroupBox(QStringLiteral("Intitial sequence"), control);
    auto* slayout = new QVBoxLayout(start);
    randomRadio = new QRadioButton(QStringLiteral("Random"), start);
    firstRadio = new QRadioButton(QStringLiteral("First section"), start);
    firstRadio->setChecked(true);
    slayout->addWidget(randomRadio);
    slayout->addWidget(firstRadio);
    auto* startrow = new QHBoxLayout;
    startrow->addWidget(start);
    startrow->addStretch(1);
    clayout->addLayout(startrow);
    goButton = addcomputebutton(clayout, control);
    Tcaptiongrid status(control);
    tempLabel = status.value(QStringLiteral("Temperature:"), QStringLiteral("-"));
    penaltyLabel = status.value(QStringLiteral("Penalty:"), QStringLiteral("-"));
    status.close(clayout);
    progressBar = new QProgressBar(control);
    progressBar->setRange(0, 100);
    progressBar->hide();
    clayout->addWidget(progressBar);
    clayout->addStretch(1);
    tabs->addTab(control, QStringLiteral("Control"));

    historyPane = addgraphpane(tabs, QStringLiteral("Optimization history"), conopbitmapwidth, conopbitmapheight);

    rangeGrid = new TresultGrid(tabs);
    rangeGrid->setcolcount(3);
    rangeGrid->setrowcount(1);
    tabs->addTab(rangeGrid, QStringLiteral("Composite ranges"));

    auto* sections = new QWidget(tabs);
    auto* sectionlayout = new QVBoxLayout(sections);
    auto* comborow = new QHBoxLayout;
    comborow->addWidget(new QLabel(QStringLiteral("Section:"), sections));
    sectionCombo = new QComboBox(sections);
    sectionCombo->setMinimumContentsLength(12);
    comborow->addWidget(sectionCombo);
    comborow->addStretch(1);
    sectionlayout->addLayout(comborow);
    sectionPane = addgraphpane(sectionlayout, conopbitmapwidth, conopbitmapheight);
    tabs->addTab(sections, QStringLiteral("Section ranges"));
    settabs(tabs);

    connect(goButton, &QPushButton::clicked, this, [this] { goButtonClick(); });
    // A section can be picked before or during a run as well; sectionsplot returns at once in
    // those states.
    connect(sectionCombo, &QComboBox::currentIndexChanged, this, [this] { sectionsplot(); });
    resize(540, 520);
}

void TconopForm::execute() {
    // A run in progress handles events, so this can be reached while the engine works; replacing
    // arr now would change the names and sizes under it.
    if (processing)
        return;
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    arr = std::move(selected);
    arrM = arr->numrows;
    arrN = arr->numcolumns;
    if (arrM > 20)
        showerror(QString::number(arrM) + QStringLiteral(" sections - will be slow!"));
    if (arrN > 75)
        showerror(QString::number(arrN) + QStringLiteral(" taxa - will be slow!"));
    // Makes the output methods return until a run on the new block, whose sizes and names need not
    // match the engine's old results.
    computed = false;
    {
        // Clearing and refilling the list changes its current index; blocked signals keep that
        // from calling sectionsplot.
        const QSignalBlocker block(sectionCombo);
        sectionCombo->clear();
        for (int r = 1; r <= arrM; ++r)
            sectionCombo->addItem(QString::fromStdString(arr->rownames[size_t(r - 1)]));
        sectionCombo->setCurrentIndex(0);
    }
    rangeGrid->clear();
    rangeGrid->setrowcount(1);
    show();
}

void TconopForm::goButtonClick() {
    // This is a second click, delivered by processEvents inside a hook while the first call is
    // still in simana. It sets the flag and returns; the first call restores the buttons.
    if (processing) {
        stoprequested = true;
        return;
    }
    if (!arr)
        return;
    const std::string refused = Tconopengine::checkinput(arr->arr, arrM, arrN, arr->colnames);
    if (!refused.empty()) {
        showerror(QString::fromStdString(refused));
        return;
    }
    progressBar->setValue(0);
    progressBar->show();
    goButton->setText(QStringLiteral("Stop"));
    closeButton->setEnabled(false);
    // Cleared before the run, since ANNEAL asks for it after step 1 already and a Stop left from
    // the last run would end this one there.
    stoprequested = false;
    beginprocessing();
    // The return value can be ignored: false comes back only for a null arr, which is excluded
    // above. A stopped run also returns here, and its results so far are shown.
    simana();
    progressBar->hide();
    computed = true;
    goButton->setText(QStringLiteral("Compute"));
    closeButton->setEnabled(true);
    // Must come before sectionsplot, which draws nothing while processing is set, just as computed
    // must be true before the three outputs.
    endprocessing();
    optimplot();
    fillrangegrid();
    sectionsplot();
}

bool TconopForm::simana() {
    if (!arr)
        return false;
    Tconopparams params;
    int S = 0, R = 0;
    double T0 = 0, rho = 0;
    if (!readwholenumber(coolstepsEdit->text(), S) || S <= 1) {
        showerror(QStringLiteral("Invalid cooling steps, using 300"));
        S = 300;
    }
    if (!readwholenumber(trialsEdit->text(), R) || R <= 0) {
        showerror(QStringLiteral("Invalid trials per step, using 100"));
        R = 100;
    }
    if (!conopreaddecimal(tempEdit->text(), T0) || T0 <= 0) {
        showerror(QStringLiteral("Invalid initial temperature, using 400"));
        T0 = 400;
    }
    // 100 passes as a ratio of 1, which keeps the temperature constant, while 0 and 101 are
    // refused.
    if (!conopreaddecimal(coolEdit->text(), rho) || rho / 100 <= 0 || rho / 100 > 1) {
        showerror(QStringLiteral("Invalid cooling ratio, using 95"));
        rho = 95;
    }
    params.S = S;
    params.R = R;
    params.T0 = T0;
    params.rho = rho / 100;
    params.startmode = randomRadio->isChecked() ? Tconopstart::random : Tconopstart::firstsection;

    // Has to precede both the look at emptysections and the run, which works with the sizes and
    // tables held in the engine.
    engine.setup(arr->arr, arrM, arrN);
    if (!engine.emptysections.empty()) {
        QStringList names;
        for (const int s : engine.emptysections)
            names << QString::fromStdString(arr->rownames[size_t(s - 1)]);
        showwarning(QStringLiteral("No event observed in section %1: left out of the optimization")
                        .arg(names.join(QStringLiteral(", "))));
    }
    Tconophooks hooks;
    // ANNEAL calls this at every tenth step; step 150 of 300 gives 50. The product is 64-bit
    // because 100 * l overflows an int from l = 21474837 on.
    hooks.beforetrials = [this, S](int l, double T) {
        progressBar->setValue(static_cast<int>(100LL * l / S));
        tempLabel->setText(formatg(T, 4) + QStringLiteral("       "));
        // Lets the window repaint and takes in a click on Stop. Events are handled here and in
        // aftercooling, so a click waits for the next tenth step.
        QCoreApplication::processEvents();
    };
    hooks.aftercooling = [this](double best) {
        QCoreApplication::processEvents();
        penaltyLabel->setText(formatg(best, 5) + QStringLiteral("   "));
    };
    hooks.stop = [this] { return stoprequested; };
    engine.run(params, hooks);
    return true;
}

void TconopForm::optimplot() {
    if (!computed)
        return;
    if (historyPane->startplot()) {
        historyPane->grc->axes = true;
        historyPane->grc->xlabeltext = QStringLiteral("Cooling step");
        historyPane->grc->ylabeltext = QStringLiteral("T and penalty");
    }
    grcontext* grc = historyPane->grc;
    updatescale(grc);
    // Both curves share one vertical axis. Entry l is the value after step l, so with T0 = 400 and
    // a ratio of 0.95 entry 1 of Thistory is 380.
    addindexline(grc, engine.Thistory, 1, conopred, TStrokeDash::Dash, false);
    addindexline(grc, engine.Phistory, 1, conopblue, TStrokeDash::Solid, false);
    autoscale(grc, false, false);
    historyPane->showplot();
}

void TconopForm::fillrangegrid() {
    if (!computed)
        return;
    const int NSPC = engine.NSPC;
    rangeGrid->beginupdate();
    rangeGrid->clear();
    rangeGrid->setrowcount(NSPC + 1);
    rangeGrid->setcell(0, 0, QStringLiteral("Taxon"));
    rangeGrid->setcell(1, 0, QStringLiteral("FAD"));
    rangeGrid->setcell(2, 0, QStringLiteral("LAD"));
    // Event t is the FAD of taxon t and event NSPC + t its LAD; BSTPRM gives their positions. With
    // two columns per taxon, taxon 3 takes its name from colnames[4], and with NSPC = 4 its LAD
    // from BSTPRM[7].
    for (int t = 1; t <= NSPC; ++t) {
        rangeGrid->setcell(0, t, QString::fromStdString(arr->colnames[size_t(2 * t - 2)]));
        rangeGrid->setcell(1, t, QString::number(engine.BSTPRM[size_t(t)]));
        rangeGrid->setcell(2, t, QString::number(engine.BSTPRM[size_t(NSPC + t)]));
    }
    rangeGrid->endupdate();
}

void TconopForm::sectionsplot() {
    // During a run EVENTS follows the sequences being tried, so a section picked then is not
    // drawn.
    if (!computed || processing)
        return;
    const int s = sectionCombo->currentIndex() + 1;
    // An empty list has the current index -1, which gives s = 0.
    if (s < 1 || s > engine.NSCT)
        return;
    if (sectionPane->startplot()) {
        sectionPane->grc->axes = true;
        sectionPane->grc->ylabeltext = QStringLiteral("Ranked level");
        sectionPane->grc->xlabels = true;
    }
    grcontext* grc = sectionPane->grc;
    updatescale(grc);
    const int NSPC = engine.NSPC;
    grc->M = NSPC;
    auto labels = std::make_unique<QStringList>();
    for (int t = 1; t <= NSPC; ++t)
        *labels << QString::fromStdString(arr->colnames[size_t(2 * t - 2)]);
    grc->xlabelstringlist = std::move(labels);
    const TarrayDD& EVENTS = engine.EVENTS;
    // Column 5 + s of EVENTS holds the levels placed in section s: column 6 for the first section.
    const size_t placed = size_t(5 + s);
    for (int i = 1; i <= engine.NOBS; ++i) {
        if (EVENTS[size_t(i)][2] != 1.0)
            continue;
        const double t = EVENTS[size_t(i)][1];
        const double y1 = std::trunc(EVENTS[size_t(i)][placed]);
        // Stays equal to y1 when the taxon has no LAD row, which then draws a dot.
        double y2 = y1;
        for (int j = 1; j <= engine.NOBS; ++j)
            if (EVENTS[size_t(j)][1] == t && EVENTS[size_t(j)][2] == 2.0) {
                y2 = EVENTS[size_t(j)][placed];
                break;
            }
        if (y1 != y2)
            addline(grc, 1, conopblue, TStrokeDash::Solid, t, y1, t, y2, -1);
        else
            adddot(grc, 1, conopblue, t, y1);
    }
    autoscale(grc, false, false);
    // Set after autoscale so that it holds: taxa stand at 1 to NSPC, with one unit left free on
    // each side.
    grc->xscalestart = 0;
    grc->xscaleend = NSPC + 1;
    sectionPane->showplot();
}
