// The main window's tool bar: the "Show", "Click mode", "Edit" and "View" groups and their handlers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/formregistry.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/rowcolsymUnit.h"

namespace {

// Small pictures of the Edit group's buttons.
QIcon editpicture(const QString& which) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x30);
    p.setPen(QPen(ink, 1.2));
    if (which == QLatin1String("cut")) {
        // The blades cross and end above the two rings drawn below them.
        p.drawLine(QPointF(4, 1), QPointF(10.5, 11));
        p.drawLine(QPointF(12, 1), QPointF(5.5, 11));
        p.drawEllipse(QPointF(4, 12.5), 2.5, 2.5);
        p.drawEllipse(QPointF(12, 12.5), 2.5, 2.5);
    } else if (which == QLatin1String("copy")) {
        // The white fill lets the second page cover the part of the first that lies behind it.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
    } else if (which == QLatin1String("paste")) {
        p.setBrush(QColor(0xC8, 0x9A, 0x5A));
        p.drawRect(QRectF(2.5, 2.5, 11, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 1.5, 5, 3));
        p.drawRect(QRectF(5.5, 6.5, 7, 7));
    } else {
        // Any other name ends here; the tool bar uses it for "selectall": a dashed frame around a
        // filled block.
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRectF(4, 4, 8, 8), QColor(0x3A, 0x78, 0xD8));
    }
    return QIcon(pm);
}

QToolButton* editbutton(QWidget* parent, const QString& objectname, const QString& caption, const QString& picture) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectname);
    b->setText(caption);
    b->setIcon(editpicture(picture));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

// Compares the marked columns as well as the mode and the bounds, since two selections may share a
// rectangle and still mark different columns. syncgridtools uses it to leave a view alone that
// already shows the document's selection.
bool sameselection(const Tselection& a, const Tselection& b) {
    return a.mode == b.mode && a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom &&
           a.markedcols == b.markedcols;
}

} // namespace

// The cast holds because the constructor stores a TmainGrid in MainGrid; anything else assigned to
// that public pointer would break every caller.
TmainGrid* TmainForm::maingrid() const { return static_cast<TmainGrid*>(MainGrid); }

// Runs once from the constructor, when the document and the grid exist and before FormCreate fills
// the grid and builds the menus. It hands the grid its links to this window, lays out the four
// groups, connects their signals and registers the clipboard commands.
void TmainForm::creategridtools() {
    TmainGrid* g = maingrid();
    // The grid keeps the addresses of these two members, so a picture loaded or a hook installed
    // later is seen without telling the grid again.
    g->symbolimages = &symbitmaps;
    g->dropfile = &openfilehook;
    g->runcommand = [this](const QString& name) {
        // The name is looked up at each call, so commands registered later, such as "undo" in
        // FormCreate, are found too. find is used because operator[] would add an empty entry for
        // an unknown name, and an entry in the map counts as an existing command.
        const auto it = commands.find(name);
        if (it != commands.end())
            it->second();
    };

    ToolBar1 = new QToolBar(QStringLiteral("ToolBar1"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(73);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto group = [this](const QString& name, const QString& caption) {
        auto* box = new QGroupBox(caption, ToolBar1);
        box->setObjectName(name);
        ToolBar1->addWidget(box);
        return box;
    };
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    gridGroupBox = group(QStringLiteral("gridGroupBox"), QStringLiteral("Show"));
    rowAttribCheck = new QCheckBox(QStringLiteral("Row attributes"), gridGroupBox);
    colAttribCheck = new QCheckBox(QStringLiteral("Column attributes"), gridGroupBox);
    named(rowAttribCheck, "rowAttribCheck");
    named(colAttribCheck, "colAttribCheck");
    auto* showlayout = new QVBoxLayout(gridGroupBox);
    showlayout->setContentsMargins(6, 2, 6, 2);
    showlayout->setSpacing(0);
    showlayout->addWidget(rowAttribCheck);
    showlayout->addWidget(colAttribCheck);

    selGroup = group(QStringLiteral("selGroup"), QStringLiteral("Click mode"));
    selectRadio = new QRadioButton(QStringLiteral("Select"), selGroup);
    dragRadio = new QRadioButton(QStringLiteral("Drag rows/columns"), selGroup);
    named(selectRadio, "selectRadio");
    named(dragRadio, "dragRadio");
    // The two radio buttons exclude each other because they share selGroup as parent. This one is
    // switched on before the signals are connected, so selectRadioChange does not run while the
    // window is being built.
    selectRadio->setChecked(true);
    auto* sellayout = new QVBoxLayout(selGroup);
    sellayout->setContentsMargins(6, 2, 6, 2);
    sellayout->setSpacing(0);
    sellayout->addWidget(selectRadio);
    sellayout->addWidget(dragRadio);

    editGroupBox = group(QStringLiteral("editGroupBox"), QStringLiteral("Edit"));
    cutButton = editbutton(editGroupBox, QStringLiteral("cutButton"), QStringLiteral(" Cut"), QStringLiteral("cut"));
    copyButton =
        editbutton(editGroupBox, QStringLiteral("copyButton"), QStringLiteral(" Copy"), QStringLiteral("copy"));
    pasteButton =
        editbutton(editGroupBox, QStringLiteral("pasteButton"), QStringLiteral(" Paste"), QStringLiteral("paste"));
    selectallButton = editbutton(editGroupBox, QStringLiteral("selectallButton"), QStringLiteral(" Select all"),
                                 QStringLiteral("selectall"));
    auto* editlayout = new QHBoxLayout(editGroupBox);
    editlayout->setContentsMargins(4, 2, 4, 2);
    editlayout->setSpacing(2);
    for (QToolButton* b : {cutButton, copyButton, pasteButton, selectallButton})
        editlayout->addWidget(b);

    viewGroupBox = group(QStringLiteral("viewGroupBox"), QStringLiteral("View"));
    bandCheck = new QCheckBox(QStringLiteral("Bands"), viewGroupBox);
    squareCheck = new QCheckBox(QStringLiteral("Binary"), viewGroupBox);
    recoverButton = new QPushButton(QStringLiteral("Recover windows"), viewGroupBox);
    decimalCombo = new QComboBox(viewGroupBox);
    named(bandCheck, "bandCheck");
    named(squareCheck, "squareCheck");
    named(recoverButton, "recoverButton");
    named(decimalCombo, "decimalCombo");
    decimalCombo->addItems({"-", "0", "1", "2", "3", "4"});
    decimalCombo->setCurrentIndex(0);
    auto* viewlayout = new QGridLayout(viewGroupBox);
    viewlayout->setContentsMargins(6, 2, 6, 2);
    viewlayout->setHorizontalSpacing(8);
    viewlayout->setVerticalSpacing(0);
    viewlayout->addWidget(bandCheck, 0, 0);
    viewlayout->addWidget(squareCheck, 1, 0);
    // Created without a parent; addLayout below passes it to viewlayout, which then owns it.
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(new QLabel(QStringLiteral("Decimals:"), viewGroupBox));
    decimals->addWidget(decimalCombo);
    viewlayout->addLayout(decimals, 0, 1);
    viewlayout->addWidget(recoverButton, 1, 1);

    connect(rowAttribCheck, &QCheckBox::toggled, this, &TmainForm::rowAttribCheckChange);
    connect(colAttribCheck, &QCheckBox::toggled, this, &TmainForm::colAttribCheckChange);
    connect(bandCheck, &QCheckBox::toggled, this, &TmainForm::bandCheckChange);
    connect(squareCheck, &QCheckBox::toggled, this, &TmainForm::squareCheckChange);
    connect(decimalCombo, &QComboBox::currentIndexChanged, this, &TmainForm::decimalComboChange);
    connect(recoverButton, &QPushButton::clicked, this, &TmainForm::recoverButtonClick);
    // One click toggles both radio buttons, so both handlers run each time; the one whose button
    // went off returns at once.
    connect(selectRadio, &QRadioButton::toggled, this, &TmainForm::selectRadioChange);
    connect(dragRadio, &QRadioButton::toggled, this, &TmainForm::dragRadioChange);
    connect(cutButton, &QToolButton::clicked, this, &TmainForm::cutButtonClick);
    connect(copyButton, &QToolButton::clicked, this, &TmainForm::copyButtonClick);
    connect(pasteButton, &QToolButton::clicked, this, &TmainForm::pasteButtonClick);
    connect(selectallButton, &QToolButton::clicked, this, &TmainForm::selectallButtonClick);
    // The constructor connected applyattributevisibility to this signal earlier, and Qt calls
    // slots in the order of connection: rows and columns are hidden or shown first, then
    // syncgridtools sets their sizes and repaints.
    connect(doc, &Tdocument::attributesvisibilitychanged, this, &TmainForm::syncgridtools);

    commands["cut"] = [this] { MenuItemCutClick(); };
    commands["copy"] = [this] { MenuItemCopyClick(); };
    commands["paste"] = [this] { MenuItemPasteClick(); };
    commands["selectall"] = [this] { MenuItemSelallClick(); };
    registerformclass<TrowcolsymForm>();
}

// Follows the document after the attributes were shown or hidden, or a new grid was laid out.
void TmainForm::syncgridtools() {
    // The check boxes are null until creategridtools has made them.
    if (!rowAttribCheck)
        return;
    const bool rows = doc->rowattributesshown(), cols = doc->columnattributesshown();
    {
        // Without the blockers setChecked would emit toggled, and the handlers would set the
        // document's visibility again from inside its own notification. The inner block ends the
        // blocking as soon as both boxes are set.
        const QSignalBlocker b1(rowAttribCheck), b2(colAttribCheck);
        rowAttribCheck->setChecked(rows);
        colAttribCheck->setChecked(cols);
    }
    // Model columns 0 to 2 are the row attributes. They get a fixed width whenever they are shown;
    // the second bound covers a grid with fewer than three columns.
    for (int c = 0; c < 3 && c < doc->columnCount(); ++c)
        if (rows)
            MainGrid->setColumnWidth(c, 100);
    for (int r = 0; r < 2 && r < doc->rowCount(); ++r)
        if (cols)
            MainGrid->setRowHeight(r, 20);
    // Grid column 4 and row 3 hold the first data cell. While attributes are shown the start moves
    // to 1 so that they are included; FormCreate applies the same rule.
    findstartcol = rows ? 1 : 4;
    findstartrow = cols ? 1 : 3;
    // A new grid lays out its own selection.
    if (!sameselection(doc->selection, maingrid()->currentselection()) || !MainGrid->currentIndex().isValid())
        maingrid()->applyselection();
    // The cells and the two headers paint on separate viewports, so each needs its own update.
    MainGrid->viewport()->update();
    MainGrid->horizontalHeader()->viewport()->update();
    MainGrid->verticalHeader()->viewport()->update();
}

// The box only passes the wish on: the document holds the state, and its signal then updates the
// grid and both boxes.
void TmainForm::rowAttribCheckChange() { doc->setrowattributesshown(rowAttribCheck->isChecked()); }

void TmainForm::colAttribCheckChange() { doc->setcolumnattributesshown(colAttribCheck->isChecked()); }

void TmainForm::bandCheckChange() { MainGrid->setAlternatingRowColors(bandCheck->isChecked()); }

void TmainForm::squareCheckChange() {
    maingrid()->binarysquares = squareCheck->isChecked();
    MainGrid->viewport()->update();
}

void TmainForm::decimalComboChange() {
    // The selector's index is kept for the native file, while the grid gets the number of
    // decimals, one less: "-" is index 0 and gives -1, "0" is index 1 and gives 0, "3" is index 4
    // and gives 3.
    decimalindex = decimalCombo->currentIndex();
    maingrid()->decimals = decimalCombo->currentIndex() - 1;
    MainGrid->viewport()->update();
}

void TmainForm::recoverButtonClick() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Qt counts a minimized window as visible, so it passes this test and is restored below,
        // while a hidden window stays hidden.
        if (w == this || !w->isVisible())
            continue;
        // Top-level widgets also include menus, pop-ups and tool tips; only real windows and
        // dialogs are brought forward.
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
    }
}

void TmainForm::selectRadioChange() {
    if (!selectRadio->isChecked())
        return;
    TmainGrid* g = maingrid();
    // Dragging goes off together with the switch to column selection; dragRadioChange sets the
    // opposite pair. The two settings must change together, or a click would follow the rules of
    // both modes.
    g->dragenabled = false;
    g->setselectionmode(TselectionMode::Columns);
    g->clearSelection();
    // The view's selection reaches the document only when selectionChanged fires, which does not
    // happen if nothing was selected. The marks are therefore cleared directly, so that none
    // survive the change of mode.
    doc->selection.markedcols.clear();
}

void TmainForm::dragRadioChange() {
    if (!dragRadio->isChecked())
        return;
    TmainGrid* g = maingrid();
    g->dragenabled = true;
    g->setselectionmode(TselectionMode::None);
    g->clearSelection();
    doc->selection.markedcols.clear();
}
