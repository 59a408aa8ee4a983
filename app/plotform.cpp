/*
 * Builds the common frame of plot windows and ties the option controls to drawing. A derived
 * window lays out its panes and option panel first and then adds controls; a change of a control
 * goes through redraw to the window's own columnsplot. Fetching works on a fresh record and
 * touches the window's data and graphs only after the checks pass. The static helpers prepare
 * legends, colours and points for column pairs, with k counted from 1. Copy finds its source
 * through the list tabs.
 */
#include "app/plotform.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphseries.h"
#include "graphics/graphsymbols.h"
#include "graphics/graphticks.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

TplotForm::TplotForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    // Copy takes what each tab names, and Print the whole content, not the visible pane.
    disconnect(copyButton, &QPushButton::clicked, nullptr, nullptr);
    connect(copyButton, &QPushButton::clicked, this, [this] { copyplot(); });
    disconnect(printButton, &QPushButton::clicked, nullptr, nullptr);
    connect(printButton, &QPushButton::clicked, this, [this] { printplot(); });
    Layout1 = new QWidget(this);
    auto* row = new QHBoxLayout(Layout1);
    row->setContentsMargins(0, 0, 0, 0);
}

// Each call replaces Panel2 and options, so the add... helpers fill the panel made last. The
// stretch added here stays the last item and pushes the controls to the top.
void TplotForm::makepanel(QWidget* parent, int panelwidth) {
    Panel2 = new QWidget(parent);
    Panel2->setFixedWidth(panelwidth);
    options = new QVBoxLayout(Panel2);
    options->setContentsMargins(4, 4, 4, 4);
    options->addStretch(1);
}

void TplotForm::buildgraph(int width, int height, int panelwidth) {
    auto* row = static_cast<QHBoxLayout*>(Layout1->layout());
    PaintBox1 = addgraphpane(row, width, height);
    buildpanel(row, panelwidth);
}

void TplotForm::buildpanel(QBoxLayout* row, int panelwidth) {
    makepanel(Layout1, panelwidth);
    row->addWidget(Panel2);
    setpanes(Layout1, nullptr);
}

void TplotForm::buildtabs() {
    TabControl1 = new QTabWidget(Layout1);
    Layout1->layout()->addWidget(TabControl1);
    setpanes(Layout1, TabControl1);
}

TgraphPane* TplotForm::addgraphtab(const QString& caption, int width, int height, bool withpanel, int panelwidth) {
    auto* page = new QWidget(TabControl1);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    TgraphPane* pane = addgraphpane(row, width, height);
    if (withpanel) {
        makepanel(page, panelwidth);
        row->addWidget(Panel2);
    }
    if (!PaintBox1)
        PaintBox1 = pane;
    addpagetab(caption, page, Tcopy::Bitmap, pane);
    return pane;
}

void TplotForm::addgridtab(const QString& caption, TresultGrid* grid, Tcopy copy) {
    addpagetab(caption, grid, copy, grid);
}

// Entry i of tabs describes tab i, because copyplot looks it up by the current tab index; a page
// added to TabControl1 directly would shift the two.
void TplotForm::addpagetab(const QString& caption, QWidget* page, Tcopy copy, QWidget* source) {
    TabControl1->addTab(page, caption);
    tabs.push_back(Ttab{copy, source ? source : page});
}

// The last item of options is the stretch, so count() - 1 inserts just above it: with two controls
// present, count() is 3 and the new one gets index 2. A panel must exist already.
void TplotForm::addoption(QWidget* control) { options->insertWidget(options->count() - 1, control); }

QCheckBox* TplotForm::addcheck(const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption, Panel2);
    // Set before the connection below, so the initial state does not set off a drawing while the
    // window is still being built.
    box->setChecked(checked);
    addoption(box);
    connect(box, &QCheckBox::toggled, this, [this] { redraw(); });
    return box;
}

std::vector<QCheckBox*> TplotForm::addchecks(const QString& title, const QStringList& captions,
                                             const std::vector<bool>& checked) {
    auto* group = new QGroupBox(title, Panel2);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 2, 4, 2);
    std::vector<QCheckBox*> boxes;
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new QCheckBox(captions[i], group);
        // A checked list shorter than captions leaves the remaining boxes off: three captions with
        // {true} give on, off, off.
        box->setChecked(i < static_cast<int>(checked.size()) && checked[static_cast<size_t>(i)]);
        column->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { redraw(); });
        boxes.push_back(box);
    }
    addoption(group);
    return boxes;
}

QLabel* TplotForm::addlabel(const QString& text) {
    auto* label = new QLabel(text, Panel2);
    addoption(label);
    return label;
}

QComboBox* TplotForm::addcombo(const QString& label, const QStringList& items, int index) {
    if (!label.isEmpty())
        addlabel(label);
    auto* combo = new QComboBox(Panel2);
    combo->addItems(items);
    combo->setCurrentIndex(index);
    addoption(combo);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
    return combo;
}

std::vector<QRadioButton*> TplotForm::addradios(const QString& title, const QStringList& captions, int checked,
                                                Tradioredraw redrawkind) {
    auto* group = new QGroupBox(title, Panel2);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 2, 4, 2);
    std::vector<QRadioButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], group);
        b->setChecked(i == checked);
        column->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this, redrawkind](bool on) {
            if (on || redrawkind == Tradioredraw::Each)
                redraw();
        });
        buttons.push_back(b);
    }
    addoption(group);
    return buttons;
}

void TplotForm::redraw() {
    ++redraws;
    columnsplot();
}

void TplotForm::replacegraph() {
    for (TgraphPane* pane : findChildren<TgraphPane*>())
        if (pane->grc)
            freegraph(pane->grc);
}

bool TplotForm::fetchcolumns(TcolumnsP& fresh) {
    if (!mainForm->getcolumns(fresh))
        return false;
    if (fresh->numcolumns == 0) {
        showerror(QStringLiteral("No data selected"));
        fresh.reset();
        return false;
    }
    return true;
}

int TplotForm::columnpairs(const Tcolumns& columns) {
    // Integer division drops an odd column: 5 columns give 2 pairs, and 2 * 2 differs from 5. No
    // columns at all give 0 without a message, so fetchcolumns has to run first.
    const int pairs = columns.numcolumns / 2;
    if (2 * pairs != columns.numcolumns) {
        showerror(QStringLiteral("Even number of columns required"));
        return 0;
    }
    // Pair k takes the zero-based entries 2k - 2 and 2k - 1, so pair 2 compares entries 2 and 3.
    // Equal nall lets one row index run through both columns.
    for (int k = 1; k <= pairs; ++k)
        if (columns.columnlist[static_cast<size_t>(2 * k - 2)]->nall !=
            columns.columnlist[static_cast<size_t>(2 * k - 1)]->nall) {
            showerror(QStringLiteral("Unequal number of points in x/y columns"));
            return 0;
        }
    return pairs;
}

void TplotForm::setlegend(grcontext* g, int m) {
    g->legend = m != 1;
    if (!g->legend)
        return;
    g->legendstringlist = std::make_unique<QStringList>();
    // Colours are indexed by series number from 1, so entry 0 stays unused; names in the list
    // count from 0.
    g->legendcolors.assign(static_cast<size_t>(m) + 1, 0);
}

bool TplotForm::fetchcolumnpairs(TcolumnsP& columns, int& pairs) {
    TcolumnsP fresh;
    if (!fetchcolumns(fresh))
        return false;
    const int found = columnpairs(*fresh);
    if (found == 0)
        return false;
    // Both checks have passed, so the old record and the old graphs are given up together; an
    // earlier return leaves them in place.
    columns = std::move(fresh);
    pairs = found;
    replacegraph();
    return true;
}

void TplotForm::setpairlegend(grcontext* g, const Tcolumns& columns, int pairs, bool grouped) {
    g->legend = grouped;
    if (!grouped) {
        g->xlabeltext = QString::fromStdString(columns.columnlist[0]->name);
        g->ylabeltext = QString::fromStdString(columns.columnlist[1]->name);
    }
    // Made even when not grouped, unlike in setlegend, because addpairlegend writes into both
    // without looking at the legend flag.
    g->legendstringlist = std::make_unique<QStringList>();
    g->legendcolors.assign(static_cast<size_t>(pairs) + 1, 0);
}

// Call it once for each pair in rising k: the name is appended, while the colour goes to index k,
// so another order would put names beside the wrong colours.
TAlphaColor TplotForm::addpairlegend(grcontext* g, const Tcolumn& first, int k) {
    const TAlphaColor colour = seriescolor(k);
    g->legendstringlist->append(QString::fromStdString(first.name));
    g->legendcolors[static_cast<size_t>(k)] = colour;
    return colour;
}

void TplotForm::addpairpoints(grcontext* g, const TarrayD& x, const TarrayD& y, int n, int k, bool grouped,
                              TAlphaColor colour, const QStringList& rowsymbols, const Tcolumns& columns, bool flip) {
    // Symbols repeat after 16 pairs and the colours of seriescolor after 24, so pair 17 has the
    // symbol of pair 1 but another colour entry, 16 instead of 0.
    if (grouped)
        addsymbolpoints(g, x, y, 1, QStringList(n, symbolname((k - 1) % 16)),
                        TarrayCol(static_cast<size_t>(n) + 1, colour), flip);
    else
        addsymbolpoints(g, x, y, 1, rowsymbols, columns.rowcolors, flip);
}

void TplotForm::copyplot() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    if (!TabControl1) {
        if (PaintBox1)
            clipboard->setImage(PaintBox1->bitmap);
        return;
    }
    const int index = TabControl1->currentIndex();
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return;
    const Ttab& tab = tabs[static_cast<size_t>(index)];
    switch (tab.copy) {
    case Tcopy::Bitmap:
        // A source of another type than the tab names casts to null, and the clipboard keeps its
        // content.
        if (auto* pane = qobject_cast<TgraphPane*>(tab.source))
            clipboard->setImage(pane->bitmap);
        break;
    case Tcopy::Grid:
        if (auto* grid = qobject_cast<TresultGrid*>(tab.source))
            clipboard->setText(gridtotext(*grid));
        break;
    case Tcopy::Text:
        if (auto* text = qobject_cast<TresultText*>(tab.source))
            clipboard->setText(htmltotext(text->markup()));
        break;
    case Tcopy::Nothing:
        break;
    }
}

void TplotForm::printplot() {
    if (mainForm)
        mainForm->printform(Layout1);
}

TarrayD TplotForm::columnvalues(const Tcolumn& column) {
    if (static_cast<int>(column.vec.size()) >= column.nall + 1)
        return column.vec;
    // Short columns are padded so that indices 1..nall can be read: with nall 5 and a vec of size
    // 3, entries 1 and 2 are copied and 3 to 5 stay MISSING.
    TarrayD v(static_cast<size_t>(column.nall) + 1, MISSING);
    for (size_t i = 1; i < column.vec.size(); ++i)
        v[i] = column.vec[i];
    return v;
}

TAlphaColor TplotForm::seriescolor(int k) {
    static const auto table = [] {
        std::array<TAlphaColor, 24> t{};
        TAlphaColor c[24];
        defaultcolors(c);
        std::copy(std::begin(c), std::end(c), t.begin());
        return t;
    }();
    // The addition and second modulo keep the index in 0..23 for k below 1 too: k = 25 gives 0,
    // and k = 0 gives -1, then 23.
    return table[static_cast<size_t>(((k - 1) % 24 + 24) % 24)];
}

QStringList TplotForm::qlist(const TStringList& list) {
    QStringList q;
    q.reserve(static_cast<qsizetype>(list.size()));
    for (const std::string& s : list)
        q << QString::fromStdString(s);
    return q;
}
