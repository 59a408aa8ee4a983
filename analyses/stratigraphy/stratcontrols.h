// Controls shared by the stratigraphy windows.
#pragma once

class QGridLayout;
class QLineEdit;
class QString;
class QWidget;

// A caption in column 0 and an entry field of the given width holding start in column 1 of row.
QLineEdit* addlabellededit(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start,
                           int width);
