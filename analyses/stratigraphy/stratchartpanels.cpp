// The strip of column panels of the stratigraphic chart window: the controls of one panel, and
// the window's handlers that add, move, delete and change panels.

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "analyses/stratigraphy/stratchart.h"
#include "analyses/stratigraphy/stratchartUnit.h"
#include "analyses/stratigraphy/stratchartwidgets.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

// Upper limit of a panel's width, repeated in the message text in connectpanel. Zero is allowed
// here, unlike for the chart height.
constexpr int maxgraphwidth = 20000;

} // namespace

// Builds the controls with starting values only. Signals are connected later by connectpanel, so
// nothing set here reaches the model.
Tspanelwidget::Tspanelwidget(int i, const QStringList& columns, QWidget* parent) : QWidget(parent), index(i) {
    setFixedSize(300, 158);
    setAutoFillBackground(true);
    deletebutton = charttoolbutton(this, QStringLiteral("delete"), QStringLiteral("Delete panel"), 0, 0, 25, 25);
    leftbutton = charttoolbutton(this, QStringLiteral("left"), QStringLiteral("Move left"), 30, 0, 25, 25);
    rightbutton = charttoolbutton(this, QStringLiteral("right"), QStringLiteral("Move right"), 60, 0, 25, 25);
    widthLabel = chartlabel(this, QStringLiteral("Width:"), 4, 31);
    // A panel added by the button is not passed through showvalues, so the starting values here
    // must agree with those that chart.addgraph gives the model.
    widthEdit = chartplace(new QLineEdit(QStringLiteral("100"), this), 70, 30, 70, 18);
    titleLabel = chartlabel(this, QStringLiteral("Title:"), 160, 31);
    titleEdit = chartplace(new QLineEdit(this), 220, 30, 70, 18);
    depthLabel = chartlabel(this, QStringLiteral("Level:"), 4, 56);
    depthCombo = chartplace(new QComboBox(this), 70, 55, 70, 18);
    dataLabel = chartlabel(this, QStringLiteral("Data start:"), 4, 81);
    dataCombo = chartplace(new QComboBox(this), 70, 80, 70, 18);
    data2Label = chartlabel(this, QStringLiteral("Data end:"), 4, 106);
    data2combo = chartplace(new QComboBox(this), 70, 105, 70, 18);
    typeLabel = chartlabel(this, QStringLiteral("Type:"), 160, 56);
    typecombo = chartplace(new QComboBox(this), 220, 55, 70, 18);
    xstartlabel = chartlabel(this, QStringLiteral("X start:"), 160, 81);
    xstartEdit = chartplace(new QLineEdit(QStringLiteral("100"), this), 220, 80, 70, 18);
    levelsCheck = chartplace(new QCheckBox(QStringLiteral("Levels left"), this), 4, 132);
    levelsrCheck = chartplace(new QCheckBox(QStringLiteral("Levels right"), this), 160, 132);
    for (QComboBox* c : {depthCombo, dataCombo, data2combo}) {
        c->addItems(columns);
        // Index -1 means no selection, for a panel made without columns.
        c->setCurrentIndex(columns.isEmpty() ? -1 : 0);
    }
    typecombo->addItems(stratcharttypes());
    typecombo->setCurrentIndex(0);
    // Panels are 300 wide and stand 301 apart, leaving a gap of one pixel: index 2 starts at 602.
    // placepanels uses the same step.
    move(301 * index, 0);
}

// All nine inputs are blocked while they are filled. Otherwise dataComboChange would set the data
// end equal to the data start and lose the stored end.
void Tspanelwidget::showvalues(const Tspanel& p) {
    const QSignalBlocker b1(widthEdit), b2(titleEdit), b3(xstartEdit), b4(depthCombo), b5(dataCombo), b6(data2combo),
        b7(typecombo), b8(levelsCheck), b9(levelsrCheck);
    widthEdit->setText(p.widthEdit);
    titleEdit->setText(p.titleEdit);
    xstartEdit->setText(p.xstartEdit);
    depthCombo->setCurrentIndex(p.depthCombo);
    dataCombo->setCurrentIndex(p.dataCombo);
    data2combo->setCurrentIndex(p.data2combo);
    typecombo->setCurrentIndex(p.typecombo);
    levelsCheck->setChecked(p.levelsCheck);
    levelsrCheck->setChecked(p.levelsrCheck);
}

// Needs the model panel to be the last in chart.graphs already. The strip, as parent, owns the
// widget; the vector only keeps the order.
void TstratchartWindow::addpanelwidget() {
    const Tspanel& p = chart.graphs.back();
    auto* w = new Tspanelwidget(p.index, p.columnitems, strip);
    panels.push_back(w);
    connectpanel(w);
    placepanels();
    // A child added to a parent that is already visible stays hidden until it is shown.
    w->show();
}

// Numbers the widgets by position and lays them out. It must run after every change to the order
// or number of panels, since the handlers find their model panel through the widget's index.
void TstratchartWindow::placepanels() {
    for (size_t k = 0; k < panels.size(); ++k) {
        panels[k]->index = static_cast<int>(k);
        panels[k]->move(301 * static_cast<int>(k), 0);
    }
    // Three panels give a strip 903 wide; with none, the width stays at 1.
    strip->resize(std::max(1, 301 * static_cast<int>(panels.size())), 158);
}

void TstratchartWindow::connectpanel(Tspanelwidget* w) {
    // Looks the panel up by the widget's current index at each signal. A captured index or
    // reference would point to the wrong panel after a move or a deletion.
    auto model = [this, w]() -> Tspanel& { return chart.graphs[static_cast<size_t>(w->index)]; };
    connect(w->deletebutton, &QToolButton::clicked, this, [this, w] { deleteButtonClick(w); });
    connect(w->leftbutton, &QToolButton::clicked, this, [this, w] { leftButtonClick(w); });
    connect(w->rightbutton, &QToolButton::clicked, this, [this, w] { rightButtonClick(w); });
    connect(w->widthEdit, &QLineEdit::textChanged, this, [this, w] { widthEditChange(w); });
    // Reports a bad width only when the box is left; while typing, widthEditChange just ignores
    // it.
    connect(w->widthEdit, &QLineEdit::editingFinished, w, [w] {
        int v = 0;
        if (!w->widthEdit->text().isEmpty() && !chartinteger(w->widthEdit->text(), 0, maxgraphwidth, v))
            showerror(QStringLiteral("'%1' is not a valid width (0 to 20000)").arg(w->widthEdit->text()));
    });
    connect(w->titleEdit, &QLineEdit::textChanged, this, [this, model](const QString& t) {
        model().titleEdit = t;
        redraw();
    });
    connect(w->xstartEdit, &QLineEdit::textChanged, this, [this, w] { xstartEditChange(w); });
    connect(w->levelsCheck, &QCheckBox::toggled, this, [this, model](bool on) {
        model().levelsCheck = on;
        redraw();
    });
    connect(w->levelsrCheck, &QCheckBox::toggled, this, [this, model](bool on) {
        model().levelsrCheck = on;
        redraw();
    });
    connect(w->depthCombo, &QComboBox::currentIndexChanged, this, [this, w] { depthComboChange(w); });
    connect(w->dataCombo, &QComboBox::currentIndexChanged, this, [this, w] { dataComboChange(w); });
    connect(w->data2combo, &QComboBox::currentIndexChanged, this, [this, model](int i) {
        model().data2combo = i;
        // Other data columns mean another value range, so the X start is reset; a change of type
        // below does the same. Title and level marks keep it.
        redraw(true);
    });
    connect(w->typecombo, &QComboBox::currentIndexChanged, this, [this, model](int i) {
        model().typecombo = i;
        redraw(true);
    });
}

void TstratchartWindow::widthEditChange(Tspanelwidget* w) {
    int width = 0;
    if (!chartinteger(w->widthEdit->text(), 0, maxgraphwidth, width))
        return;
    Tspanel& p = chart.graphs[static_cast<size_t>(w->index)];
    p.widthEdit = w->widthEdit->text();
    // Goes through the chart instead of setting graphwidth directly, because chartwidth counts the
    // panel widths and deleteButtonClick later subtracts this one.
    chart.setgraphwidth(p, width);
    redraw();
}

void TstratchartWindow::xstartEditChange(Tspanelwidget* w) {
    Tspanel& p = chart.graphs[static_cast<size_t>(w->index)];
    // Stored even when it is not a number. Otherwise the next redraw, started by any control,
    // would find the texts different and replace what is being typed.
    p.xstartEdit = w->xstartEdit->text();
    double v = 0;
    if (parsedecimal(p.xstartEdit.trimmed(), v))
        redraw();
}

// The level column determines the range of levels, so the levels are bracketed again and shown
// before the chart is drawn with reset value axes.
void TstratchartWindow::depthComboChange(Tspanelwidget* w) {
    chart.graphs[static_cast<size_t>(w->index)].depthCombo = w->depthCombo->currentIndex();
    chart.bracketlevels(chart.bottomlevel, chart.toplevel);
    writelevels();
    redraw(true);
}

void TstratchartWindow::dataComboChange(Tspanelwidget* w) {
    Tspanel& p = chart.graphs[static_cast<size_t>(w->index)];
    // Choosing a data start also sets the end to the same column, so a wider range needs the end
    // to be picked afterwards.
    p.dataCombo = p.data2combo = w->dataCombo->currentIndex();
    {
        // Blocked so that the end box does not trigger a second redraw of its own.
        const QSignalBlocker block(w->data2combo);
        w->data2combo->setCurrentIndex(p.data2combo);
    }
    redraw(true);
}

// Swaps model panels and widgets in step, since both vectors must keep the same order. The index
// travels with a swapped model panel, so it is set again; placepanels does this for the widgets.
void TstratchartWindow::swappanels(int a, int b) {
    std::swap(chart.graphs[static_cast<size_t>(a)], chart.graphs[static_cast<size_t>(b)]);
    chart.graphs[static_cast<size_t>(a)].index = a;
    chart.graphs[static_cast<size_t>(b)].index = b;
    std::swap(panels[static_cast<size_t>(a)], panels[static_cast<size_t>(b)]);
    placepanels();
}

// The leftmost panel stays where it is, so swappanels never gets an index below 0.
void TstratchartWindow::leftButtonClick(Tspanelwidget* w) {
    if (w->index > 0)
        swappanels(w->index - 1, w->index);
    redraw();
}

void TstratchartWindow::rightButtonClick(Tspanelwidget* w) {
    // The size is cast to int so that the comparison with the signed index stays signed.
    if (w->index < static_cast<int>(panels.size()) - 1)
        swappanels(w->index, w->index + 1);
    redraw();
}

// The order matters: the width is subtracted while the panel still exists, then model and widget
// are removed at the same position, and then both sides are numbered again. Deleting a panel 150
// wide makes the chart 150 narrower.
void TstratchartWindow::deleteButtonClick(Tspanelwidget* w) {
    const size_t k = static_cast<size_t>(w->index);
    chart.chartwidth -= chart.graphs[k].graphwidth;
    chart.graphs.erase(chart.graphs.begin() + static_cast<std::ptrdiff_t>(k));
    panels.erase(panels.begin() + static_cast<std::ptrdiff_t>(k));
    w->hide();
    // This runs inside the clicked signal of the widget's own button, so the widget may be
    // destroyed only after control returns to the event loop. It is hidden meanwhile.
    w->deleteLater();
    for (size_t i = 0; i < chart.graphs.size(); ++i)
        chart.graphs[i].index = static_cast<int>(i);
    placepanels();
    // With no panel left there are no levels to bracket, so the last range stays in the boxes.
    if (!chart.graphs.empty()) {
        chart.bracketlevels(chart.bottomlevel, chart.toplevel);
        writelevels();
    }
    redraw();
}
