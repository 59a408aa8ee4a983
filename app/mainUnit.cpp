/*
 * Builds the main window around one document and one grid, and keeps the two in step. The document
 * is the grid's model: its signals move, hide and resize parts of the view, the view's selection
 * is copied back into it, and small callbacks let it ask for widths, scroll position and path. The
 * constructor wires these first, then creates the tool bar, and only then lets FormCreate set up
 * an empty document, the commands and the menus. Closing first lets other windows write their
 * pending changes, then asks about unsaved ones.
 */
#include "app/mainUnit.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include "app/maingrid.h"
#include "app/startupwindows.h"
#include "graphics/graphimages.h"
#include "numlib/random.h"
#include "platform/dialogs.h"

TmainForm* mainForm = nullptr;

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent) {
    doc = new Tdocument(this);
    MainGrid = new TmainGrid(doc, this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->setModel(doc);
    MainGrid->verticalHeader()->setDefaultSectionSize(20);
    MainGrid->horizontalHeader()->setDefaultSectionSize(80);
    MainGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    setCentralWidget(MainGrid);
    resize(768, 576);
    connect(doc, &Tdocument::captionchanged, this, &QWidget::setWindowTitle);
    connect(doc, &Tdocument::attributesvisibilitychanged, this, &TmainForm::applyattributevisibility);
    // A row or column below 1 leaves that direction unscrolled.
    connect(doc, &Tdocument::scrollrequested, this, [this](int row, int col) {
        // Model rows and columns start at grid row and column 1.
        if (row >= 1)
            MainGrid->verticalScrollBar()->setValue(MainGrid->verticalHeader()->sectionPosition(row - 1));
        if (col >= 1)
            MainGrid->horizontalScrollBar()->setValue(MainGrid->horizontalHeader()->sectionPosition(col - 1));
    });
    // Must follow setModel, which gives the view a new selection model; a connection made to an
    // earlier one would receive nothing.
    connect(MainGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TmainForm::syncselection);
    doc->columnwidths = [this] {
        // The list is indexed by grid column; the places before FIXEDCOLS keep -1.
        std::vector<int32_t> widths(static_cast<size_t>(doc->colcount()), -1);
        for (int c = FIXEDCOLS; c < doc->colcount(); ++c)
            widths[static_cast<size_t>(c)] = columnwidth(c);
        return widths;
    };
    connect(doc, &Tdocument::columnwidthsrequested, this, &TmainForm::setcolumnwidths);
    doc->documentpath = [this] { return PathName; };
    // The chart's columns follow the grid's columns that are inserted or removed (model columns are
    // grid columns from 1).
    connect(doc, &QAbstractItemModel::columnsInserted, this, [](const QModelIndex&, int first, int last) {
        // The chart window may not exist. Model columns 4 to 6 arrive as first 4 and last 6, and
        // the chart is told of 3 columns from grid column 5.
        if (stratchartForm)
            stratchartForm->chart.columnsinserted(first + 1, last - first + 1);
    });
    connect(doc, &QAbstractItemModel::columnsRemoved, this, [](const QModelIndex&, int first, int last) {
        if (stratchartForm)
            stratchartForm->chart.columnsremoved(first + 1, last - first + 1);
    });
    doc->scrollposition = [this](int& row, int& col) {
        // rowAt and columnAt give -1 when nothing lies at the edge, so an empty grid reports 0, a
        // value the scrollrequested handler above ignores.
        row = MainGrid->rowAt(0) + 1;
        col = MainGrid->columnAt(0) + 1;
    };
    creategridtools();
    FormCreate();
    // Graphs read the user's symbol pictures from this window, afresh at every draw.
    setsymbolimageprovider([self = QPointer<TmainForm>(this)](int number) {
        // The provider can outlive this window; the QPointer then turns null and every number
        // yields an empty picture, as does a number outside 1 to 8.
        return self && number >= 1 && number <= 8 ? self->symbitmaps[static_cast<size_t>(number)] : QImage();
    });
}

TmainForm::~TmainForm() {
    // The grid and the document outlive this body (they are children): an editor still open commits
    // its text while they go, which must not reach back into this window.
    doc->scrollposition = nullptr;
    doc->columnwidths = nullptr;
    doc->documentpath = nullptr;
    disconnect(doc, nullptr, this, nullptr);
    // Another window may have become mainForm meanwhile; its pointer must stay.
    if (mainForm == this)
        mainForm = nullptr;
}

void TmainForm::FormCreate() {
    doc->setcaption(QStringLiteral("Untitled"));
    setWindowTitle(doc->caption());
    doc->initializeGrid();
    doc->doundo = true;
    dictionarynum = 0;
    doc->dirtyflag = false;
    doc->first = true;
    pasting = false;
    // The list is emptied before the snapshot, so it starts with the blank grid as its first entry
    // and undopt pointing at it.
    doc->undostatelist.clear();
    doc->undosave(false);
    doc->undopt = 0;
    // Every run draws the same sequence of library random numbers.
    setseed(-2);
    resetgasdev(0);
    landmarkpolygons.clear();
    for (int i = 1; i <= 8; ++i) {
        symbitmaps[static_cast<size_t>(i)] = QImage();
        symbitmapnames[static_cast<size_t>(i)].clear();
    }
    findstartcol = doc->rowattributesshown() ? 1 : 4;
    findstartrow = doc->columnattributesshown() ? 1 : 3;
    commands["undo"] = [this] { undo(); };
    commands["redo"] = [this] { redo(); };
    commands["exit"] = [this] { close(); };
    registerfilecommands();
    registereditcommands();
    registerlandmarkcommands();
    registertransformcommands();
    // Comes after the registrations above, because a menu item is enabled only when its command
    // exists.
    buildmenus();
}

void TmainForm::applyattributevisibility() {
    // Model row r is grid row r + 1: grid rows 1-2 and columns 1-3 are the attributes.
    for (int r = 0; r < 2 && r < doc->rowCount(); ++r)
        MainGrid->setRowHidden(r, !doc->columnattributesshown());
    for (int c = 0; c < 3 && c < doc->columnCount(); ++c)
        MainGrid->setColumnHidden(c, !doc->rowattributesshown());
}

void TmainForm::syncselection() { doc->selection = maingrid()->currentselection(); }

void TmainForm::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    // Listeners may write into the grid here and so set dirtyflag; it must be tested after this
    // signal, or their changes would be lost without a question.
    emit closing();
    if (doc->dirtyflag && !askyesno(QStringLiteral("There are unsaved changes. Do you really want to quit?"), false))
        CanClose = false;
}

void TmainForm::closeEvent(QCloseEvent* event) {
    bool canclose = true;
    FormCloseQuery(canclose);
    if (canclose) {
        event->accept();
        emit closed();
    } else {
        event->ignore();
    }
}
