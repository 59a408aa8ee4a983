/*
 * Gives the analysis windows their common frame: a content area above a row of buttons, and the
 * actions behind those buttons. A derived window sets its pane or tab control, and currentpane
 * then decides what Copy, Print and the graph settings act on. The input helpers fetch data
 * through the main window or check typed numbers, and return false when there is nothing to use.
 * Windows that let events run while computing bracket the work with beginprocessing and
 * endprocessing, which control whether closeEvent lets the window go.
 */
#include "app/analysisform.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/paintbox.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

TanalysisForm::TanalysisForm(QWidget* owner, const QString& caption, const QString& helppage)
    : QWidget(owner, Qt::Window), page(helppage) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    content = new QVBoxLayout;
    outer->addLayout(content, 1);
    buttonpanel = new QHBoxLayout;
    outer->addLayout(buttonpanel);
    // The stretch takes the free space and so pushes the buttons to the right.
    buttonpanel->addStretch(1);
    copyButton = addbutton(QStringLiteral("Copy"), [this] { copyButtonClick(); });
    printButton = addbutton(QStringLiteral("Print"), [this] { printButtonClick(); });
    if (!page.isEmpty())
        helpButton = addbutton(QStringLiteral("Help"), [this] { helpButtonClick(); });
    closeButton = addbutton(QStringLiteral("Close"), [this] { closeButtonClick(); });
}

QPushButton* TanalysisForm::addbutton(const QString& caption, const std::function<void()>& onclick) {
    auto* b = new QPushButton(caption, this);
    // Buttons go before the standard ones that close the panel.
    const int at = closeButton ? buttonpanel->indexOf(copyButton) : buttonpanel->count();
    buttonpanel->insertWidget(at, b);
    connect(b, &QPushButton::clicked, this, onclick);
    return b;
}

QProgressBar* TanalysisForm::addbusyindicator() {
    auto* bar = new QProgressBar(this);
    // An empty range makes Qt show a moving bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(80);
    bar->hide();
    buttonpanel->insertWidget(0, bar);
    return bar;
}

QProgressBar* TanalysisForm::addprogressbar(QWidget* before) {
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setFixedWidth(120);
    bar->hide();
    // indexOf gives -1 for a widget that is not in the panel; without the max, insertWidget would
    // take that as "append" and put the bar after Close.
    buttonpanel->insertWidget(before ? std::max(0, buttonpanel->indexOf(before)) : 0, bar);
    return bar;
}

void TanalysisForm::addgraphsetbutton(const std::function<void()>& onclick) {
    graphsetButton = addbutton(QStringLiteral("Graph settings"), onclick);
}

TgraphPane* TanalysisForm::addgraphpane(QTabWidget* tabs, const QString& caption, int width, int height) {
    auto* pane = new TgraphPane(this, tabs, width, height);
    tabs->addTab(pane, caption);
    return pane;
}

TgraphPane* TanalysisForm::addgraphpane(QBoxLayout* layout, int width, int height) {
    // The layout must already belong to a widget, which becomes the parent of the pane.
    auto* pane = new TgraphPane(this, layout->parentWidget(), width, height);
    layout->addWidget(pane, 1);
    return pane;
}

TgraphPane* TanalysisForm::addgraphpage(QTabWidget* tabs, const QString& caption, QVBoxLayout*& side) {
    // This local page hides the member of the same name, which holds the manual page.
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    TgraphPane* pane = addgraphpane(row);
    auto* column = new QWidget(page);
    side = new QVBoxLayout(column);
    side->setContentsMargins(0, 0, 0, 0);
    row->addWidget(column, 0, Qt::AlignTop);
    tabs->addTab(page, caption);
    return pane;
}

TgraphPane* TanalysisForm::currentgraph() const {
    QWidget* pane = currentpane();
    if (!pane)
        return nullptr;
    if (auto* graph = qobject_cast<TgraphPane*>(pane))
        return graph;
    // The pane last clicked may lie on another tab, so it counts only when it is inside the
    // current one. Otherwise the first graph found is taken.
    if (lastgraph && pane->isAncestorOf(lastgraph))
        return lastgraph;
    return pane->findChild<TgraphPane*>();
}

void TanalysisForm::graphsetButtonClick() {
    if (TgraphPane* graph = currentgraph())
        graph->showprefs();
}

void TanalysisForm::addrecomputebutton(const std::function<void()>& onclick) {
    recomputeButton = addbutton(QStringLiteral("Recompute"), onclick);
}

void TanalysisForm::setpane(QWidget* pane) {
    singlepane = pane;
    content->addWidget(pane, 1);
}

void TanalysisForm::settabs(QTabWidget* tabs) {
    tabcontrol = tabs;
    content->addWidget(tabs, 1);
}

void TanalysisForm::setpanes(QWidget* container, QTabWidget* tabs) {
    tabcontrol = tabs;
    // currentpane prefers the tab control, so the container is kept only when there are no tabs.
    singlepane = tabs ? nullptr : container;
    content->addWidget(container, 1);
}

QWidget* TanalysisForm::currentpane() const {
    if (tabcontrol)
        return tabcontrol->currentWidget();
    return singlepane;
}

void TanalysisForm::closeButtonClick() { close(); }

void TanalysisForm::copyButtonClick() {
    QWidget* pane = currentpane();
    if (!pane)
        return;
    // A page may hold its pane inside a container: take the first pane found.
    if (auto* grid =
            qobject_cast<TresultGrid*>(pane) ? qobject_cast<TresultGrid*>(pane) : pane->findChild<TresultGrid*>())
        QApplication::clipboard()->setText(gridtotext(*grid));
    else if (auto* text =
                 qobject_cast<TresultText*>(pane) ? qobject_cast<TresultText*>(pane) : pane->findChild<TresultText*>())
        QApplication::clipboard()->setText(htmltotext(text->markup()));
    else if (TgraphPane* graph = currentgraph())
        QApplication::clipboard()->setImage(graph->bitmap);
    else if (auto* box =
                 qobject_cast<TpaintBox*>(pane) ? qobject_cast<TpaintBox*>(pane) : pane->findChild<TpaintBox*>())
        QApplication::clipboard()->setImage(box->bitmap);
}

void TanalysisForm::printButtonClick() {
    // A window without a current pane is printed as a whole.
    if (mainForm)
        mainForm->printform(currentpane() ? currentpane() : this);
}

QString TanalysisForm::helpurl() const { return QStringLiteral("vevadezi/") + page; }

void TanalysisForm::helpButtonClick() { showhelp(this, helpurl()); }

bool TanalysisForm::readcolumns(TcolumnsP& columns, bool splitgroups) {
    if (!mainForm->getcolumns(columns))
        return false;
    if (splitgroups && columns->numcolumns == 1) {
        // The groups are built in a separate holder because the call still reads the unsplit
        // columns.
        TcolumnsP split;
        mainForm->getgroups_ascolumns(columns, split);
        columns = std::move(split);
    }
    return true;
}

bool TanalysisForm::readinteger(const QString& text, int32_t& value) {
    bool ok = false;
    const QString t = text.trimmed();
    // Digits with an optional sign only (no grouping, no decimals).
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern does not limit the size; toInt does. "+12" gives 12, "1,000" fails the pattern,
    // and 2147483648 passes it but overflows, so ok is false. value is changed only on success.
    const int v = whole.match(t).hasMatch() ? t.toInt(&ok) : 0;
    if (!ok) {
        showerror(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return false;
    }
    value = v;
    return true;
}

bool TanalysisForm::readfloat(const QString& text, double& value) {
    if (!parsedecimal(text.trimmed(), value)) {
        showerror(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return false;
    }
    return true;
}

bool TanalysisForm::readarray(TmyarrayP& arr, bool acceptempty) { return mainForm->getarray(arr, acceptempty); }

bool TanalysisForm::rereadarray(TmyarrayP& arr) {
    // The old selection is released before reading, so it is gone even when the reading fails.
    freearray(arr);
    return readarray(arr, false);
}

bool TanalysisForm::rereadblock(TmyarrayP& arr, int minrows, int mincols, const QString& toofew) {
    if (!rereadarray(arr))
        return false;
    if (arr->numrows < minrows || arr->numcolumns < mincols) {
        showerror(toofew);
        // Releasing the refused block keeps a later step from computing on data that is too small.
        freearray(arr);
        return false;
    }
    return true;
}

void TanalysisForm::beginprocessing() {
    processing = true;
    // Remembers whether the main window was visible, so that endprocessing can tell a main window
    // closed during the computation from one that was hidden all along.
    ownershown = mainForm && mainForm->isVisible();
}

void TanalysisForm::endprocessing() {
    // Must be cleared before the quit is asked for, or closeEvent would refuse it again.
    processing = false;
    if (ownershown && mainForm && !mainForm->isVisible())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    ownershown = false;
}

void TanalysisForm::closeEvent(QCloseEvent* event) {
    if (processing)
        event->ignore();
    else
        event->accept();
}
