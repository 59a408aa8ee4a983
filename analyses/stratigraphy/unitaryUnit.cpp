/*
 * Takes a window through accepting a data block, running the method on it and showing what came
 * out. A block must pass the engine's input check before it replaces the current one; the section
 * list and the input grids are then filled for it. A run gathers its input back from those widgets
 * and leaves its result in ua.st, from which the tables and graphs are drawn. The engine calls
 * back during a run to let events through, so methods here can be entered in the middle of
 * compute; processing and stoprequested tell such calls from idle ones.
 */
#include "analyses/stratigraphy/unitaryUnit.h"

#include <new>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TunitaryForm::TunitaryForm(QWidget* owner) : TanalysisForm(owner, QStringLiteral("Unitary Associations"), QString()) {
    // Copy takes the visible table or graph of the nested tabs; Print the whole window.
    disconnect(copyButton, &QPushButton::clicked, nullptr, nullptr);
    // The disconnect above removes whatever was connected to clicked, so this connection has to
    // follow it or it would be removed too.
    connect(copyButton, &QPushButton::clicked, this, [this] { copyuaButtonClick(); });
    disconnect(printButton, &QPushButton::clicked, nullptr, nullptr);
    connect(printButton, &QPushButton::clicked, this, [this] { printuaButtonClick(); });

    TabControl1 = new QTabWidget(this);
    // The order matters beyond the captions: inner[k] belongs to outer page k, and
    // copyuaButtonClick treats page 0 as the one holding the Run tab.
    const char* outer[5] = {"Control", "Taxa", "Cliques", "Cliques graph", "UAs"};
    for (int k = 0; k < 5; ++k) {
        inner[k] = new QTabWidget(TabControl1);
        TabControl1->addTab(inner[k], QString::fromLatin1(outer[k]));
    }
    buildcontrol();
    buildtaxa();
    buildcliques();
    buildcliquesgraph();
    builduas();
    setpanes(TabControl1, nullptr);
    // Each graph page has its own "Graph settings".
    if (graphsetButton)
        graphsetButton->hide();
    resize(641, 480);
}

void TunitaryForm::execute() {
    if (processing)
        return;
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (load(std::move(selected)))
        show();
}

// The check comes before arr or ua.st is touched, so a refused block leaves the window with its
// former data. A call during a run is turned down because the engine is then working in ua.st.
bool TunitaryForm::load(TmyarrayP data) {
    if (processing || !data)
        return false;
    // The probe carries the counts, the groups and the row names, but not the data values; those
    // are handed over in makeinput.
    TuaInput probe;
    probe.numcolumns = data->numcolumns;
    probe.numrows = data->numrows;
    probe.numgroups = data->numgroups;
    probe.group1nums = data->group1nums;
    probe.group1names = data->group1names;
    probe.rownames = data->rownames;
    const std::string refused = uacheckinput(probe);
    if (!refused.empty()) {
        showerror(QString::fromStdString(refused));
        return false;
    }
    arr = std::move(data);
    // Assigning a fresh value keeps the same ua.st object, so the member reference uaarray stays
    // bound to it. The hard superposition and marker tables below read this state and must be
    // filled after the reset.
    ua.st = TuaState{};
    for (QLabel* l : {statusLabel, reshorLabel, maxcliqLabel, uaLabel, contraLabel, cyclesLabel, virtuaLabel})
        l->clear();
    sectionListBox->clear();
    for (const std::string& name : arr->group1names) {
        // Items follow the order of group1names, because makeinput hands the ticks to the engine
        // by position.
        auto* item = new QListWidgetItem(QString::fromStdString(name), sectionListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    fillsecsimgrid();
    hardsuperposfillgrid();
    markerfillgrid();
    return true;
}

std::vector<std::string> TunitaryForm::names() const {
    return arr ? std::vector<std::string>(arr->colnames.begin(), arr->colnames.end()) : std::vector<std::string>{};
}

// Taxa are numbered from 1, so taxon 1 is colnames[0]. Zero, a number past the last column or a
// window without data gives an empty string.
QString TunitaryForm::taxonname(int t) const {
    return arr && t >= 1 && t <= static_cast<int>(arr->colnames.size()) ? QString::fromStdString(arr->colnames[t - 1])
                                                                        : QString();
}

std::vector<std::vector<std::string>> TunitaryForm::tablerows(const TresultGrid* grid, int fields) {
    std::vector<std::vector<std::string>> rows;
    // Row 0 holds the headers and is skipped: a grid of 4 rows gives 3 entries. Blank rows come
    // along as empty strings.
    for (int r = 1; r < grid->rowcount(); ++r) {
        std::vector<std::string> row;
        for (int f = 0; f < fields; ++f)
            row.push_back(grid->cells(f, r).toStdString());
        rows.push_back(std::move(row));
    }
    return rows;
}

bool TunitaryForm::makeinput(TuaInput& in) {
    if (!arr)
        return false;
    int32_t threshold = 0;
    // Read before anything is written to in, so a bad threshold leaves the caller's input
    // unchanged.
    if (!readinteger(mergeEdit->text(), threshold))
        return false;
    in.arr = arr->arr;
    in.numrows = arr->numrows;
    in.numcolumns = arr->numcolumns;
    in.rownames.assign(arr->rownames.begin(), arr->rownames.end());
    in.colnames = names();
    in.group1nums = arr->group1nums;
    in.group1names.assign(arr->group1names.begin(), arr->group1names.end());
    in.numgroups = arr->numgroups;
    in.sectionchecked.clear();
    for (int k = 0; k < sectionListBox->count(); ++k)
        in.sectionchecked.push_back(sectionListBox->item(k)->checkState() == Qt::Checked);
    in.endemic = endemicCheck->isChecked();
    in.skipmax = skipmaxCheck->isChecked();
    in.mergethreshold = threshold;
    in.markerrows = tablerows(markerGrid, 3);
    in.hardrows = tablerows(hardsuperposGrid, 2);
    return true;
}

void TunitaryForm::goButtonClick() {
    if (processing) {
        // This click arrives through the events callback of the run in progress. It only raises
        // the flag; the run ends when the engine next asks the cancelled callback.
        stoprequested = true;
        return;
    }
    TuaInput in;
    if (!makeinput(in))
        return;
    // Without this reset the Stop of an earlier run would still be set and would cancel the new
    // one as soon as the engine asked.
    stoprequested = false;
    ua.cb.message = [](const std::string& s) { showerror(QString::fromStdString(s)); };
    ua.cb.status = [this](const std::string& s) { statusLabel->setText(QString::fromStdString(s)); };
    ua.cb.count = [this](TuaCount which, const std::string& s) {
        // The enumerator's value is the index, so this order must match that of TuaCount.
        QLabel* labels[] = {reshorLabel, maxcliqLabel, uaLabel, contraLabel, cyclesLabel, virtuaLabel};
        labels[static_cast<int>(which)]->setText(QString::fromStdString(s));
    };
    ua.cb.events = [] { QCoreApplication::processEvents(); };
    ua.cb.cancelled = [this] { return stoprequested; };
    goButton->setText(QStringLiteral("Stop"));
    closeButton->setEnabled(false);
    beginprocessing();
    try {
        ua.compute(in);
    } catch (const std::bad_alloc&) {
        // A run too large for the memory ends as a stopped one.
        ua.st.computed = false;
        ua.st.end = TuaEnd::cancelled;
        showerror(QStringLiteral("Out of memory"));
    }
    statusLabel->clear();
    goButton->setText(QStringLiteral("Compute"));
    closeButton->setEnabled(true);
    // Must come before the tables are filled: computed() is false while processing is set, and
    // their fill methods would return at once.
    endprocessing();
    // A run that was stopped or failed ends here, and the tables and graphs keep what they last
    // showed.
    if (!ua.st.computed)
        return;
    // "Dictionary names" only while the main window holds a taxon dictionary.
    const bool dict = mainForm && mainForm->dictionarynum >= 1;
    if (!dict) {
        // Signals are held back so that unticking the box cannot set off a redraw ahead of
        // filltables.
        const QSignalBlocker block(dictCheck);
        dictCheck->setChecked(false);
    }
    dictCheck->setEnabled(dict);
    filltables();
    {
        // Clearing and refilling a combo box changes its current index, which would signal for
        // each step. Entry 0 is "All" and entry t is number t, so the graphs can use the index
        // directly as the number to show.
        const QSignalBlocker b1(biostratCombo), b2(maxcliqCombo);
        biostratCombo->clear();
        maxcliqCombo->clear();
        biostratCombo->addItem(QStringLiteral("All"));
        maxcliqCombo->addItem(QStringLiteral("All"));
        for (int t = 1; t <= ua.st.numspecies; ++t)
            biostratCombo->addItem(QString::number(t));
        for (int k = 1; k <= static_cast<int>(ua.st.BGE.size()); ++k)
            maxcliqCombo->addItem(QString::number(k));
        biostratCombo->setCurrentIndex(0);
        maxcliqCombo->setCurrentIndex(0);
    }
    // The graphs read the combo boxes, so they are drawn after these have been reset to "All".
    graphcliqplot();
    graphreproplot();
    graphbioplot();
    cumulplot();
}

void TunitaryForm::filltables() {
    drawUAtable();
    fillcorrtable();
    maxcliqfillgrid();
    uareprofillgrid();
    longestfillgrid();
    cooccurfillgrid();
    fillcherrygrid();
    filltaxfreqgrid();
    filldiachrongrid();
    fillunmergedgrid();
    fillstatsgrid();
    fillcontrasgrid();
    fillrealarcsgrid();
    fillvirtualedges();
    // Sizes the grid and sets the taxon to 1 with signals blocked, so the fill has to be called
    // explicitly and after it.
    setupdistribution();
    filldistributiongrid();
}

void TunitaryForm::graphcliqplot() {
    if (processing || !uacliqgraphready(ua.st))
        return;
    Tuacliqgraphoptions o;
    o.hard = hardCheck->isChecked();
    o.simple = noncontraCheck->isChecked();
    o.contradictory = contraCheck->isChecked();
    o.cycles = cycleCheck->isChecked();
    // currentIndex is -1 when nothing is selected, which is raised to 0 and so means "All"; index
    // 3 shows clique 3.
    o.show = std::max(0, maxcliqCombo->currentIndex());
    const bool created = PaintBox1->startplot();
    uagraphcliq(PaintBox1->grc, created, ua.st, o);
    PaintBox1->showplot();
}

void TunitaryForm::graphreproplot() {
    if (!computed() || !uareprographready(ua.st))
        return;
    Tuareprographoptions o;
    o.superpositions = reprosuperCheck->isChecked();
    o.merges = repromergeCheck->isChecked();
    const bool created = PaintBox2->startplot();
    uagraphrepro(PaintBox2->grc, created, ua.st, o);
    PaintBox2->showplot();
}

void TunitaryForm::graphbioplot() {
    if (!computed() || !uabiographready(ua.st))
        return;
    Tuabiographoptions o;
    o.names = biostratlabelCheck->isChecked();
    o.cooccurrences = biostratedgeCheck->isChecked();
    o.superpositions = biostratarcCheck->isChecked();
    o.cycles = biostratcycleCheck->isChecked();
    o.s3 = biostrats3Check->isChecked();
    o.show = std::max(0, biostratCombo->currentIndex());
    const bool created = PaintBox3->startplot();
    uagraphbio(PaintBox3->grc, created, ua.st, names(), o);
    PaintBox3->showplot();
}

void TunitaryForm::cumulplot() {
    if (processing || !uacumulready(ua.st))
        return;
    const bool created = PaintBox4->startplot();
    uacumulplot(PaintBox4->grc, created, ua.st);
    PaintBox4->showplot();
}

void TunitaryForm::copyuaButtonClick() {
    const int outer = TabControl1->currentIndex();
    if (outer < 0 || outer > 4)
        return;
    QWidget* page = inner[outer]->currentWidget();
    if (!page || (outer == 0 && inner[0]->currentIndex() == 0))
        return; // the Run tab holds nothing to copy
    QClipboard* clip = QApplication::clipboard();
    if (!clip)
        return;
    // The page can itself be the grid or pane, or a container with one inside, so the cast is
    // tried before the search among its children.
    auto* grid = qobject_cast<TresultGrid*>(page) ? qobject_cast<TresultGrid*>(page) : page->findChild<TresultGrid*>();
    auto* graph = qobject_cast<TgraphPane*>(page) ? qobject_cast<TgraphPane*>(page) : page->findChild<TgraphPane*>();
    // A page with both a graph and a grid copies the graph.
    if (graph)
        clip->setImage(graph->bitmap);
    else if (grid)
        clip->setText(gridtotext(*grid));
}

void TunitaryForm::printuaButtonClick() {
    if (mainForm)
        mainForm->printform(this);
}
