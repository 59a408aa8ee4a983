// The window "Row colors/symbols": a colour and a symbol per group of the selected rows, written at
// once into the row colour and row symbol cells of the main grid, and the eight user images that
// serve as the symbols "Image 1" … "Image 8".
#pragma once

#include <array>

#include <QColorDialog>
#include <QStyledItemDelegate>
#include <QWidget>

#include "numlib/records.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class TmainForm;

// The alternative colour selector: a colour picker dropping down from a cell.
class TcolorPickerEditor : public QColorDialog {
    Q_OBJECT
public:
    explicit TcolorPickerEditor(QWidget* parent);
    uint32_t pickedcolor() const { return currentColor().rgba(); }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
};

class TrowcolsymForm;

class TsymGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TsymGridDelegate(TrowcolsymForm* form);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    TrowcolsymForm* form;
};

class TrowcolsymForm : public QWidget {
    Q_OBJECT
public:
    explicit TrowcolsymForm(QWidget* owner = nullptr);
    ~TrowcolsymForm() override;

    // Reads the selection, fills the group grid and shows the window; nothing more when the
    // selection cannot be read.
    void execute();
    // Loads image number (1..8) from a file; a file that cannot be read clears that image's name.
    void openimage(const QString& filename, int number);
    // Applies the group grid to the main grid after an edit of cell (col, row) of the group grid
    // (row 1 is the first group).
    void symGridCellEditDone(int col, int row);
    // Sets the colour of a group row (text and cell colour).
    void setgroupcolor(int row, uint32_t argb);
    uint32_t groupcolor(int row) const;

    TmyarrayP arr;
    QLabel* headingLabel = nullptr;
    QTableWidget* symGrid = nullptr;
    std::array<QToolButton*, 9> imageButton{}; // 1..8
    QCheckBox* colorCheck = nullptr;
    QPushButton* closeButton = nullptr;

private:
    void fillgrid();
    void imageButtonClick(int number);
    void showimage(int number);
    TmainForm* main = nullptr;
};
