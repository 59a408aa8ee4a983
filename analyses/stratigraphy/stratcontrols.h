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
// A whole number typed into a parameter field (digits with an optional sign); false otherwise.
bool readwholenumber(const QString& text, int& value);
