// The tab pages of the unitary associations window: the Run tab and input tables of Control, and
// the tables, graph pages and their side panels of Taxa, Cliques, Cliques graph and UAs.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/stratigraphy/stratcontrols.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/graphpane.h"
#include "platform/resultgrid.h"

namespace {

// graphpage passes both numbers to addgraphpane, so the four graph pages share one bitmap size.
constexpr int uabitmapwidth = 472, uabitmapheight = 392;

// The state is set before the caller connects toggled, so a box that starts checked does not set
// off a plot while its page is still being built.
QCheckBox* uapanelcheck(QVBoxLayout* panel, QWidget* parent, const QString& caption, bool on) {
    auto* box = new QCheckBox(caption, parent);
    box->setChecked(on);
    panel->addWidget(box);
    return box;
}

} // namespace

// The caption decides who places the grid. With text, the grid becomes a tab of its own at once.
// With an empty string it stays a loose child of tabs, and the caller must move it to a page and
// into that page's layout. Tabs therefore appear in the order of these calls and of the callers'
// own addTab calls.
TresultGrid* TunitaryForm::addgrid(QTabWidget* tabs, const QString& caption, int colwidth) {
    auto* grid = new TresultGrid(tabs);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // The default size also applies to columns created later, so a table keeps its column width
    // when it grows past the two by two cells set here.
    grid->horizontalHeader()->setDefaultSectionSize(colwidth);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setcolcount(2);
    grid->setrowcount(2);
    grid->setcolwidth(0, colwidth);
    if (!caption.isEmpty())
        tabs->addTab(grid, caption);
    return grid;
}

// Fills inner[0] with the Run page, the similarities table and the two input tables, in that
// order. Buttons are connected after they have been created, and the input grids are filled last,
// once their columns are set.
void TunitaryForm::buildcontrol() {
    QTabWidget* tabs = inner[0];
    auto* run = new QWidget(tabs);
    auto* row = new QHBoxLayout(run);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Select sections from list:"), run));
    sectionListBox = new QListWidget(run);
    sectionListBox->setFixedWidth(160);
    // Stretch 1 gives the list the spare height. The other two columns end in a stretch instead,
    // which keeps their controls at the top.
    left->addWidget(sectionListBox, 1);
    row->addLayout(left);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Options:"), run));
    endemicCheck = new QCheckBox(QStringLiteral("Null endemic taxa"), run);
    skipmaxCheck = new QCheckBox(QStringLiteral("Skip max cliques step"), run);
    middle->addWidget(endemicCheck);
    middle->addWidget(skipmaxCheck);
    auto* merge = new QGridLayout;
    mergeEdit = addnumberedit(merge, run, 0, QStringLiteral("Gk merge threshold:"), QStringLiteral("0"), 50);
    middle->addLayout(merge);
    middle->addStretch(1);
    goButton = addcomputebutton(middle, run);
    statusLabel = new QLabel(run);
    statusLabel->setMinimumWidth(200);
    middle->addWidget(statusLabel);
    row->addLayout(middle);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Output:"), run));
    auto* counts = new QGridLayout;
    reshorLabel = addvaluelabel(counts, run, 0, QStringLiteral("Residual horizons:"), QString());
    maxcliqLabel = addvaluelabel(counts, run, 1, QStringLiteral("Maximal cliques:"), QString());
    uaLabel = addvaluelabel(counts, run, 2, QStringLiteral("Unitary associations:"), QString());
    contraLabel = addvaluelabel(counts, run, 3, QStringLiteral("Contradictions:"), QString());
    cyclesLabel = addvaluelabel(counts, run, 4, QStringLiteral("Cliques in cycles:"), QString());
    virtuaLabel = addvaluelabel(counts, run, 5, QStringLiteral("Resid. virtual edges:"), QString());
    // The value labels start without text, so a minimum width reserves room and the columns do not
    // jump when a number is set.
    for (QLabel* l : {reshorLabel, maxcliqLabel, uaLabel, contraLabel, cyclesLabel, virtuaLabel})
        l->setMinimumWidth(50);
    right->addLayout(counts);
    right->addStretch(1);
    row->addLayout(right, 1);
    tabs->addTab(run, QStringLiteral("Run"));
    connect(goButton, &QPushButton::clicked, this, [this] { goButtonClick(); });

    auto* sim = new QWidget(tabs);
    auto* simlayout = new QVBoxLayout(sim);
    simlayout->addWidget(new QLabel(QStringLiteral("Taxa common to two sections"), sim));
    secsimGrid = addgrid(tabs, QString(), 120);
    // addgrid made the grid a child of tabs. From here it belongs to the page, which then also
    // deletes it.
    secsimGrid->setParent(sim);
    simlayout->addWidget(secsimGrid, 1);
    tabs->addTab(sim, QStringLiteral("Section similarities"));

    // An input table with its two file buttons (and a note under them).
    auto inputpage = [&](const QString& caption, int fields, int width, QPushButton*& load, QPushButton*& save,
                         const QString& note) {
        auto* page = new QWidget(tabs);
        auto* layout = new QVBoxLayout(page);
        // No caption here: the grid shares its page with the buttons, and the page as a whole
        // becomes the tab at the end.
        TresultGrid* grid = addgrid(tabs, QString(), width);
        grid->setParent(page);
        grid->setfixed(0, 1);
        // Replaces the two columns set by addgrid; the superpositions keep 2, while the marker
        // beds need 3.
        grid->setcolcount(fields);
        layout->addWidget(grid, 1);
        auto* buttons = new QHBoxLayout;
        // load and save are references to the form's button members, so the connect calls further
        // down depend on this assignment.
        load = new QPushButton(QStringLiteral("Load from file"), page);
        save = new QPushButton(QStringLiteral("Save to file"), page);
        buttons->addWidget(load);
        buttons->addWidget(save);
        if (!note.isEmpty())
            buttons->addWidget(new QLabel(note, page));
        buttons->addStretch(1);
        layout->addLayout(buttons);
        tabs->addTab(page, caption);
        return grid;
    };
    hardsuperposGrid = inputpage(QStringLiteral("Hard taxon superpositions"), 2, 200, hardsuperpos_loadButton,
                                 hardsuperpos_saveButton, QString());
    markerGrid = inputpage(QStringLiteral("Hard marker beds"), 3, 150, loadmarkerButton, savemarkerButton,
                           QStringLiteral("Note: Only one of \"Sample below\" or \"Sample above\" needed"));
    // Both fill calls wait until inputpage has returned twice, because the grid members are
    // assigned from its results.
    hardsuperposfillgrid();
    markerfillgrid();
    connect(hardsuperpos_loadButton, &QPushButton::clicked, this, [this] { hardsuperpos_loadButtonClick(); });
    connect(hardsuperpos_saveButton, &QPushButton::clicked, this, [this] { hardsuperpos_saveButtonClick(); });
    connect(loadmarkerButton, &QPushButton::clicked, this, [this] { loadmarkerButtonClick(); });
    connect(savemarkerButton, &QPushButton::clicked, this, [this] { savemarkerButtonClick(); });
}

// Lays out the pane on the left and a side column on the right, and hands the column's layout back
// through panel. The old value of panel is overwritten, so callers may pass a null pointer but can
// use it only after the call. The layout is installed on column, which makes panel->parentWidget()
// the right parent for controls added later.
TgraphPane* TunitaryForm::graphpage(QTabWidget* tabs, const QString& caption, QVBoxLayout*& panel) {
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    TgraphPane* pane = addgraphpane(row, uabitmapwidth, uabitmapheight);
    auto* column = new QWidget(page);
    column->setFixedWidth(150);
    panel = new QVBoxLayout(column);
    panel->setContentsMargins(0, 0, 0, 0);
    // Top alignment keeps the column at its natural height, so the controls stay together instead
    // of spreading along the graph.
    row->addWidget(column, 0, Qt::AlignTop);
    tabs->addTab(page, caption);
    return pane;
}

// panel must already be installed on a widget, since the label and the box take their parent from
// it. Adding the first item makes index 0 current and emits currentIndexChanged; callers connect
// afterwards, so this draws nothing.
QComboBox* TunitaryForm::showcombo(QVBoxLayout* panel, const QString& caption) {
    panel->addWidget(new QLabel(caption, panel->parentWidget()));
    auto* combo = new QComboBox(panel->parentWidget());
    combo->addItem(QStringLiteral("All"));
    panel->addWidget(combo);
    return combo;
}

void TunitaryForm::addgraphsettings(QVBoxLayout* panel, TgraphPane* pane) {
    auto* button = new QPushButton(QStringLiteral("Graph settings"), panel->parentWidget());
    panel->addWidget(button);
    // The pointer is captured by value because the parameter itself is gone by the time of a
    // click.
    connect(button, &QPushButton::clicked, this, [pane] { pane->showprefs(); });
}

// Fills inner[1]. The controls of the graph page share one handler that is not told which of them
// changed, so a new option needs its control created here and added to the connect list.
void TunitaryForm::buildtaxa() {
    QTabWidget* tabs = inner[1];
    QVBoxLayout* panel = nullptr;
    PaintBox3 = graphpage(tabs, QStringLiteral("Biostrat graph"), panel);
    QWidget* side = panel->parentWidget();
    biostratlabelCheck = uapanelcheck(panel, side, QStringLiteral("Taxon names"), false);
    biostratedgeCheck = uapanelcheck(panel, side, QStringLiteral("Co-occurrences"), true);
    biostratarcCheck = uapanelcheck(panel, side, QStringLiteral("Superpositions"), false);
    biostratcycleCheck = uapanelcheck(panel, side, QStringLiteral("Cn cycles"), false);
    biostrats3Check = uapanelcheck(panel, side, QStringLiteral("S3 cycles"), false);
    biostratCombo = showcombo(panel, QStringLiteral("Show taxa"));
    addgraphsettings(panel, PaintBox3);
    for (QCheckBox* b : {biostratlabelCheck, biostratedgeCheck, biostratarcCheck, biostratcycleCheck, biostrats3Check})
        connect(b, &QCheckBox::toggled, this, [this] { graphbioplot(); });
    connect(biostratCombo, &QComboBox::currentIndexChanged, this, [this] { graphbioplot(); });

    cooccurGrid = addgrid(tabs, QStringLiteral("Co-occurrences"), 90);
    virtualedgesGrid = addgrid(tabs, QStringLiteral("Virtual Edges"), 150);
    taxfreqGrid = addgrid(tabs, QStringLiteral("Frequency"), 120);

    auto* dist = new QWidget(tabs);
    auto* distlayout = new QVBoxLayout(dist);
    auto* spinrow = new QHBoxLayout;
    spinrow->addWidget(new QLabel(QStringLiteral("Taxon:"), dist));
    taxdistribSpin = new QSpinBox(dist);
    // With this range the box can show nothing but taxon 1 until the range is widened. Moving from
    // Qt's default value 0 to 1 emits valueChanged, which is one reason to connect only after
    // distributionGrid exists.
    taxdistribSpin->setRange(1, 1);
    taxdistribSpin->setValue(1);
    spinrow->addWidget(taxdistribSpin);
    taxLabel2 = new QLabel(dist);
    taxLabel3 = new QLabel(dist);
    spinrow->addWidget(taxLabel2);
    spinrow->addWidget(taxLabel3);
    spinrow->addStretch(1);
    distlayout->addLayout(spinrow);
    distributionGrid = addgrid(tabs, QString(), 32);
    distributionGrid->setParent(dist);
    distlayout->addWidget(distributionGrid, 1);
    // Adding the page at this point puts it between Frequency and Diachronism, which addgrid adds
    // as soon as it is called.
    tabs->addTab(dist, QStringLiteral("Distribution"));
    connect(taxdistribSpin, &QSpinBox::valueChanged, this, [this] { filldistributiongrid(); });

    diachronGrid = addgrid(tabs, QStringLiteral("Diachronism"), 50);
}

// Fills inner[2]. The clique table shares its page with a check box, so its grid is made without a
// caption; the other two grids are tabs by themselves.
void TunitaryForm::buildcliques() {
    QTabWidget* tabs = inner[2];
    auto* page = new QWidget(tabs);
    auto* layout = new QVBoxLayout(page);
    maxcliqGrid = addgrid(tabs, QString(), 20);
    maxcliqGrid->setParent(page);
    layout->addWidget(maxcliqGrid, 1);
    maxcliq_dictCheck = new QCheckBox(QStringLiteral("Dictionary names"), page);
    layout->addWidget(maxcliq_dictCheck);
    tabs->addTab(page, QStringLiteral("Maximal cliques"));
    connect(maxcliq_dictCheck, &QCheckBox::toggled, this, [this] { maxcliqfillgrid(); });

    contrasGrid = addgrid(tabs, QStringLiteral("Contradictions"), 68);
    // The signal delivers a text target, which is passed on unchanged.
    connect(contrasGrid, &TresultGrid::anchorclicked, this,
            [this](const QString& target) { contrasGridCellAnchorClick(target); });
    statsGrid = addgrid(tabs, QStringLiteral("Statistics"), 67);
}

// Fills inner[3] in the same order as buildtaxa: controls first with their starting states, then
// the connections, so that building the page plots nothing.
void TunitaryForm::buildcliquesgraph() {
    QTabWidget* tabs = inner[3];
    QVBoxLayout* panel = nullptr;
    PaintBox1 = graphpage(tabs, QStringLiteral("Graph of cliques"), panel);
    QWidget* side = panel->parentWidget();
    hardCheck = uapanelcheck(panel, side, QStringLiteral("Hard superpositions"), true);
    noncontraCheck = uapanelcheck(panel, side, QStringLiteral("Simple superpositions"), true);
    contraCheck = uapanelcheck(panel, side, QStringLiteral("Contradictory superpos."), true);
    cycleCheck = uapanelcheck(panel, side, QStringLiteral("Cycles"), false);
    maxcliqCombo = showcombo(panel, QStringLiteral("Show cliques"));
    addgraphsettings(panel, PaintBox1);
    for (QCheckBox* b : {hardCheck, noncontraCheck, contraCheck, cycleCheck})
        connect(b, &QCheckBox::toggled, this, [this] { graphcliqplot(); });
    // currentIndexChanged also fires when code changes the list, not just when the user chooses an
    // entry, so the plot is held back until computed() is true.
    connect(maxcliqCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed())
            graphcliqplot();
    });

    longestGrid = addgrid(tabs, QStringLiteral("Longest path"), 150);
    cherryGrid = addgrid(tabs, QStringLiteral("Dead ends+islands"), 130);
    unmergedGrid = addgrid(tabs, QStringLiteral("Unmerged cliques"), 150);
    for (TresultGrid* g : {longestGrid, cherryGrid, unmergedGrid})
        g->setfixed(0, 0);
}

// Fills inner[4]. The UA table needs a side column like the graph pages but shows a grid, so the
// column is built here by hand with the width, margins and alignment used in graphpage. A change
// to one of those values has to be made in both places to keep the pages alike.
void TunitaryForm::builduas() {
    QTabWidget* tabs = inner[4];
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    uaGrid = addgrid(tabs, QString(), 20);
    uaGrid->setParent(page);
    // Stretch 1 against 0 for the column gives the grid the extra width when the window grows.
    row->addWidget(uaGrid, 1);
    auto* column = new QWidget(page);
    column->setFixedWidth(150);
    auto* panel = new QVBoxLayout(column);
    panel->setContentsMargins(0, 0, 0, 0);
    observedCheck = uapanelcheck(panel, column, QStringLiteral("Discontinuities"), false);
    dictCheck = uapanelcheck(panel, column, QStringLiteral("Dictionary names"), false);
    sortCheck = uapanelcheck(panel, column, QStringLiteral("Sort taxa"), true);
    transposeCheck = uapanelcheck(panel, column, QStringLiteral("Transpose"), false);
    uasaveButton = new QPushButton(QStringLiteral("Save as SVG"), column);
    panel->addWidget(uasaveButton);
    row->addWidget(column, 0, Qt::AlignTop);
    tabs->addTab(page, QStringLiteral("UA table"));
    for (QCheckBox* b : {observedCheck, dictCheck, sortCheck, transposeCheck})
        connect(b, &QCheckBox::toggled, this, [this] { drawUAtable(); });
    connect(uasaveButton, &QPushButton::clicked, this, [this] { uasaveButtonClick(); });

    corrGrid = addgrid(tabs, QStringLiteral("Correlations"), 100);
    reproGrid = addgrid(tabs, QStringLiteral("Reproducibility"), 32);

    // graphpage sets this pointer. The PaintBox numbers do not follow the tab order: 3 belongs to
    // buildtaxa, 1 to buildcliquesgraph, and 2 and 4 to this method.
    QVBoxLayout* side = nullptr;
    PaintBox2 = graphpage(tabs, QStringLiteral("Reprod. graph"), side);
    QWidget* sidew = side->parentWidget();
    reprosuperCheck = uapanelcheck(side, sidew, QStringLiteral("Superpositions"), true);
    repromergeCheck = uapanelcheck(side, sidew, QStringLiteral("Suggested merges"), false);
    addgraphsettings(side, PaintBox2);
    for (QCheckBox* b : {reprosuperCheck, repromergeCheck})
        connect(b, &QCheckBox::toggled, this, [this] { graphreproplot(); });

    QVBoxLayout* side4 = nullptr;
    PaintBox4 = graphpage(tabs, QStringLiteral("Cumulative"), side4);
    // The settings button is the sole control in this side column, so no plot call is connected
    // here.
    addgraphsettings(side4, PaintBox4);

    realarcsGrid = addgrid(tabs, QStringLiteral("Real arcs"), 120);
}
