// Controls shared by the stratigraphy windows.
#pragma once

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

// A caption in column 0 and an entry field of the given width holding start in column 1 of row.
QLineEdit* addlabellededit(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start,
                           int width);
// The same, right-aligned (a number field).
QLineEdit* addnumberedit(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start,
                         int width);
// A caption in column 0 and a value label holding start in column 1 of row; gives the value label.
QLabel* addvaluelabel(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start);
// A "Compute" button at the left of a row of its own in layout.
QPushButton* addcomputebutton(QBoxLayout* layout, QWidget* parent);
// A grid of captioned rows on a page: each row a caption in column 0 and its control in column 1, in
// the order added, with the room at the right; close puts it in the page's column.
class Tcaptiongrid {
public:
    explicit Tcaptiongrid(QWidget* page);
    // A right-aligned number field, 80 wide, holding start.
    QLineEdit* field(const QString& caption, const QString& start);
    // A value label holding start.
    QLabel* value(const QString& caption, const QString& start);
    void close(QBoxLayout* column);

private:
    QWidget* page;
    QGridLayout* grid;
    int rows = 0;
};
// A whole number typed into a parameter field (digits with an optional sign); false otherwise.
bool readwholenumber(const QString& text, int& value);
