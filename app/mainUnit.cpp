#include "app/mainUnit.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include "platform/dialogs.h"

TmainForm* mainForm = nullptr;

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent) {
    doc = new Tdocument(this);
    MainGrid = new QTableView(this);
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
    connect(doc, &Tdocument::scrollrequested, this, [this](int row, int col) {
        // Model rows and columns start at grid row and column 1.
        if (row >= 1)
            MainGrid->verticalScrollBar()->setValue(MainGrid->verticalHeader()->sectionPosition(row - 1));
        if (col >= 1)
            MainGrid->horizontalScrollBar()->setValue(MainGrid->horizontalHeader()->sectionPosition(col - 1));
    });
    connect(MainGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TmainForm::syncselection);
    doc->scrollposition = [this](int& row, int& col) {
        row = MainGrid->rowAt(0) + 1;
        col = MainGrid->columnAt(0) + 1;
    };
    FormCreate();
}

TmainForm::~TmainForm() {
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
    doc->undostatelist.clear();
    doc->undosave(false);
    doc->undopt = 0;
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
    buildmenus();
}

void TmainForm::applyattributevisibility() {
    // Model row r is grid row r + 1: grid rows 1-2 and columns 1-3 are the attributes.
    for (int r = 0; r < 2 && r < doc->rowCount(); ++r)
        MainGrid->setRowHidden(r, !doc->columnattributesshown());
    for (int c = 0; c < 3 && c < doc->columnCount(); ++c)
        MainGrid->setColumnHidden(c, !doc->rowattributesshown());
}

void TmainForm::syncselection() {
    const QModelIndexList indexes = MainGrid->selectionModel()->selectedIndexes();
    if (indexes.isEmpty())
        return;
    Tselection s;
    s.left = s.top = INT_MAX;
    s.right = s.bottom = INT_MIN;
    for (const QModelIndex& i : indexes) {
        s.left = std::min(s.left, i.column() + 1);
        s.right = std::max(s.right, i.column() + 1);
        s.top = std::min(s.top, i.row() + 1);
        s.bottom = std::max(s.bottom, i.row() + 1);
    }
    QItemSelectionModel* sm = MainGrid->selectionModel();
    bool wholecolumns = true;
    for (int c = s.left; c <= s.right && wholecolumns; ++c)
        if (!sm->isColumnSelected(c - 1) && sm->columnIntersectsSelection(c - 1))
            wholecolumns = false;
    if (wholecolumns && !sm->selectedColumns().isEmpty()) {
        s.mode = TselectionMode::Columns;
        for (const QModelIndex& i : sm->selectedColumns())
            s.markedcols.insert(i.column() + 1);
    } else if (!sm->selectedRows().isEmpty()) {
        s.mode = TselectionMode::Rows;
    }
    doc->selection = s;
}

void TmainForm::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (doc->dirtyflag && !askyesno(QStringLiteral("There are unsaved changes. Do you really want to quit?"), true))
        CanClose = false;
}

void TmainForm::closeEvent(QCloseEvent* event) {
    bool canclose = true;
    FormCloseQuery(canclose);
    if (canclose)
        event->accept();
    else
        event->ignore();
}
