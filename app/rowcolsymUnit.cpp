/*
 * Lets the user give each group of the selected rows a colour and a symbol, and writes them into
 * the main grid after an edit. execute reads the selection into arr, and fillgrid makes one grid
 * row per group from it. The delegate opens an editor for a colour or symbol cell, stores the
 * choice in the group grid and then calls symGridCellEditDone, which copies the grid to the
 * selected rows. The images are held by the main window, so they outlast this one.
 */
#include "app/rowcolsymUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/colors.h"
#include "platform/dialogs.h"

namespace {
// The item role that holds a colour cell's ARGB number; the cell's text is only its readable form.
constexpr int colorrole = Qt::UserRole + 1;
}

// ---- the alternative colour selector ----------------------------------------------------------

TcolorPickerEditor::TcolorPickerEditor(QWidget* parent) : QColorDialog(parent) {
    // A popup closes on a click outside it. As it has no OK button either, hiding is what ends the
    // choice.
    setWindowFlags(Qt::Popup);
    setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
}

// The base class handles the event first; closed then tells the delegate to take over the current
// colour.
void TcolorPickerEditor::hideEvent(QHideEvent* event) {
    QColorDialog::hideEvent(event);
    emit closed();
}

// ---- the group grid's editors -------------------------------------------------------------------

TsymGridDelegate::TsymGridDelegate(TrowcolsymForm* f) : QStyledItemDelegate(f), form(f) {}

// Makes the colour picker or colour list for column 1 and the symbol list for column 2, each
// preset to the cell's present value. The editors commit themselves through the delegate's
// signals, which are not const, hence the const_cast.
QWidget* TsymGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    auto* self = const_cast<TsymGridDelegate*>(this);
    // The form counts groups from 1, the model counts rows from 0.
    const int row = index.row() + 1;
    if (index.column() == 1) {
        if (form->colorCheck->isChecked()) {
            auto* picker = new TcolorPickerEditor(parent);
            picker->setCurrentColor(QColor::fromRgba(form->groupcolor(row)));
            // Closing the editor can hide the picker once more, which emits closed again. The
            // property is set before the two signals go out, so that the colour is committed once.
            connect(picker, &TcolorPickerEditor::closed, self, [self, picker] {
                if (picker->property("done").toBool())
                    return;
                picker->setProperty("done", true);
                emit self->commitData(picker);
                emit self->closeEditor(picker);
            });
            return picker;
        }
        QComboBox* combo = makecolorcombo(parent, form->groupcolor(row));
        // activated comes from a choice by the user, not from setting the list in code, so
        // presetting the colour commits nothing.
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    if (index.column() == 2) {
        QComboBox* combo = makelistcombo(parent, Tdocument::symbolnames(), index.data().toString());
        connect(combo, &QComboBox::activated, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    (void)option;
    // The group name has no editor.
    return nullptr;
}

// Left empty on purpose: the inherited version would load the cell's value into the editor over
// the preset one.
void TsymGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    (void)editor;
    (void)index; // set when made
}

// Stores the edited value in the group grid and then applies the grid. A colour goes through
// setgroupcolor instead of the model, because number, text and cell colours must change together.
void TsymGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const int row = index.row() + 1;
    if (index.column() == 1) {
        uint32_t argb = clBlack;
        if (auto* picker = qobject_cast<TcolorPickerEditor*>(editor))
            argb = picker->pickedcolor();
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            argb = colorcombovalue(combo);
        form->setgroupcolor(row, argb);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText());
    }
    // Has to come after the value is stored, since the form reads it back from the group grid.
    form->symGridCellEditDone(index.column(), row);
}

void TsymGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    if (qobject_cast<TcolorPickerEditor*>(editor)) {
        // The picker drops down below the cell.
        const QWidget* view = editor->parentWidget();
        // The picker is a window of its own and is placed in screen coordinates, while option.rect
        // is relative to the view.
        const QPoint at = view ? view->mapToGlobal(option.rect.bottomLeft()) : option.rect.bottomLeft();
        editor->setGeometry(QRect(at, editor->sizeHint()));
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

// ---- the window ---------------------------------------------------------------------------------

TrowcolsymForm::TrowcolsymForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    // An owner of another class, or none, falls back to the global main window.
    main = qobject_cast<TmainForm*>(owner);
    if (!main)
        main = mainForm;
    setWindowTitle(QStringLiteral("Row colors/symbols"));
    // Closing deletes the window, and with it the block in arr.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 420);

    headingLabel = new QLabel(QStringLiteral("Set color and symbol according to group"), this);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);

    symGrid = new QTableWidget(0, 3, this);
    symGrid->setObjectName(QStringLiteral("symGrid"));
    symGrid->setHorizontalHeaderLabels({QStringLiteral("Group"), QStringLiteral("Color"), QStringLiteral("Symbol")});
    symGrid->verticalHeader()->hide();
    symGrid->verticalHeader()->setDefaultSectionSize(22);
    symGrid->horizontalHeader()->setStretchLastSection(true);
    symGrid->setColumnWidth(0, 130);
    symGrid->setColumnWidth(1, 130);
    symGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With CurrentChanged an editor opens as soon as a cell becomes the current one, without a
    // double click.
    symGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The grid does not take ownership of its delegate; the delegate's parent, this form, deletes
    // it.
    symGrid->setItemDelegate(new TsymGridDelegate(this));

    auto* imagelabel = new QLabel(QStringLiteral("Load image symbol"), this);
    auto* images = new QGridLayout;
    for (int k = 1; k <= 8; ++k) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("imageButton%1").arg(k));
        b->setText(QStringLiteral("Image %1").arg(k));
        b->setProperty("tag", k);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(84, 58);
        connect(b, &QToolButton::clicked, this, [this, k] { imageButtonClick(k); });
        imageButton[static_cast<size_t>(k)] = b;
        // Two rows of four: button 4 goes to row 0, column 3, and button 5 to row 1, column 0.
        images->addWidget(b, (k - 1) / 4, (k - 1) % 4);
    }
    colorCheck = new QCheckBox(QStringLiteral("Alternative color selector"), this);
    colorCheck->setObjectName(QStringLiteral("colorCheck"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel);
    layout->addWidget(symGrid, 1);
    layout->addWidget(imagelabel);
    layout->addLayout(images);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(colorCheck);
    bottom->addStretch(1);
    bottom->addWidget(closeButton);
    layout->addLayout(bottom);
}

TrowcolsymForm::~TrowcolsymForm() { freearray(arr); }

// arr must be filled before fillgrid reads it. Images loaded earlier are shown again, because the
// main window keeps them.
void TrowcolsymForm::execute() {
    if (!main || !main->getarray(arr, true))
        return;
    fillgrid();
    for (int k = 1; k <= 8; ++k)
        showimage(k);
    show();
}

// Takes a group number from 1; a cell that does not exist yet counts as black.
uint32_t TrowcolsymForm::groupcolor(int row) const {
    const QTableWidgetItem* item = symGrid->item(row - 1, 1);
    return item ? item->data(colorrole).toUInt() : clBlack;
}

void TrowcolsymForm::setgroupcolor(int row, uint32_t argb) {
    QTableWidgetItem* item = symGrid->item(row - 1, 1);
    if (!item)
        return;
    const QColor c = QColor::fromRgba(argb);
    item->setData(colorrole, QVariant::fromValue(argb));
    item->setText(colortotext(argb));
    item->setBackground(c);
    // Dark colours get white text. Lightness is the mean of the largest and smallest of red, green
    // and blue: a blue of 128 alone gives 64 and white text, pure red gives 127 and black text.
    item->setForeground(c.lightness() < 110 ? QColor(Qt::white) : QColor(Qt::black));
}

// Builds one row per group, starting from black and "Dot", and then looks through the selected
// rows for a colour and symbol the whole group shares.
void TrowcolsymForm::fillgrid() {
    symGrid->setUpdatesEnabled(false);
    const int n = arr->numgroups1;
    symGrid->setRowCount(n);
    for (int g = 1; g <= n; ++g) {
        auto* name = new QTableWidgetItem(QString::fromStdString(arr->group1names[static_cast<size_t>(g - 1)]));
        // Enabled alone, without the editable flag, keeps the group name read-only.
        name->setFlags(Qt::ItemIsEnabled);
        symGrid->setItem(g - 1, 0, name);
        symGrid->setItem(g - 1, 1, new QTableWidgetItem);
        symGrid->setItem(g - 1, 2, new QTableWidgetItem(QStringLiteral("Dot")));
        // A group whose rows agree keeps their symbol and colour.
        QString symbol, colour;
        uint32_t argb = clBlack;
        bool samesymbol = true, samecolour = true, any = false;
        // i counts from 1, as group1nums and rowcolors do; rowsymbols starts at 0 and needs i - 1.
        for (int i = 1; i <= arr->numrows; ++i) {
            if (arr->group1nums[static_cast<size_t>(i)] != g)
                continue;
            const QString s = QString::fromStdString(arr->rowsymbols[static_cast<size_t>(i - 1)]);
            const uint32_t c = arr->rowcolors[static_cast<size_t>(i)];
            const QString cname = colortotext(c);
            // The group's first row sets the values that its later rows are compared with.
            if (!any) {
                symbol = s;
                colour = cname;
                argb = c;
                any = true;
                continue;
            }
            samesymbol &= s == symbol;
            // Colours are compared by their text, so two numbers with the same text count as equal
            // and the first one is kept.
            samecolour &= cname == colour;
        }
        // Colour and symbol are judged apart: rows in red, red and blue with one common symbol
        // give black and that symbol. A group without rows keeps the defaults.
        setgroupcolor(g, any && samecolour ? argb : clBlack);
        if (any && samesymbol)
            symGrid->item(g - 1, 2)->setText(symbol);
    }
    symGrid->setUpdatesEnabled(true);
}

// Writes the colours and symbols of all groups, not just the edited cell, so each selected row
// takes what its group's grid row shows at that moment.
void TrowcolsymForm::symGridCellEditDone(int col, int row) {
    (void)col;
    (void)row;
    if (!main || !arr)
        return;
    Tdocument& doc = main->document();
    doc.beginupdate();
    for (int i = 1; i <= arr->numrows; ++i) {
        const int g = arr->group1nums[static_cast<size_t>(i)];
        // Rows without a group are passed over, and the upper bound keeps the item lookups below
        // within the grid.
        if (g == MISSINGINT || g < 1 || g > symGrid->rowCount())
            continue;
        // The window remembers grid rows; rows removed since it opened are skipped.
        const int r = arr->firstrow + i - 1;
        // With firstrow 5, the third selected row (i = 3) is grid row 7.
        if (r < FIXEDROWS || r >= doc.rowcount())
            continue;
        const uint32_t argb = groupcolor(g);
        // The colour is written twice, as text in column 1 and as the row's swatch, and both must
        // come from the same number.
        doc.setcell(1, r, colortotext(argb));
        doc.setrowswatch(r, argb);
        doc.setcell(2, r, symGrid->item(g - 1, 2)->text());
    }
    doc.endupdate();
    doc.dirtyflag = true;
    // Called once after the whole loop, so an edit makes one undo call however many rows it
    // changes.
    doc.undosave(true);
}

void TrowcolsymForm::imageButtonClick(int number) {
    // Cancelling the dialog gives an empty name, and the image stays as it is.
    const QString file = getopenfilename(QStringLiteral("Open"), QString(), QStringList());
    if (!file.isEmpty())
        openimage(file, number);
}

void TrowcolsymForm::openimage(const QString& filename, int number) {
    // The check protects the array accesses below, which use number directly as an index.
    if (number < 1 || number > 8 || !main)
        return;
    QToolButton* button = nullptr;
    // Slot 0 of the array stays null, as the buttons are numbered from 1.
    for (QToolButton* b : imageButton)
        if (b && b->property("tag").toInt() == number)
            button = b;
    QImage img;
    const size_t k = static_cast<size_t>(number);
    if (!img.load(filename) || img.isNull()) {
        main->symbitmapnames[k].clear();
        return;
    }
    main->symbitmaps[k] = img;
    // The absolute path does not depend on the working directory.
    main->symbitmapnames[k] = QFileInfo(filename).absoluteFilePath();
    if (button)
        showimage(number);
    // Rows drawn with this image show the new one.
    if (main->MainGrid)
        main->MainGrid->verticalHeader()->viewport()->update();
}

// Does not check the range itself: number must be 1 to 8. An image not loaded yet gives an empty
// icon.
void TrowcolsymForm::showimage(int number) {
    QToolButton* b = imageButton[static_cast<size_t>(number)];
    if (!b || !main)
        return;
    const QImage& img = main->symbitmaps[static_cast<size_t>(number)];
    b->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
}
