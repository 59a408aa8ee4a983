// The window "Time transformation": one or two selected grid columns of dates and clock times,
// read as text, become one column of decimal times counted from a chosen zero.
#pragma once

#include "app/analysisform.h"

class QListWidget;
class TresultGrid;

class TtimetransForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TtimetransForm(QWidget* owner);

    // Finds the selected columns and rows and shows the window.
    void execute();
    // "Convert".
    void goButtonClick();

    QListWidget* col1ListBox = nullptr;
    QListWidget* col2ListBox = nullptr;
    QListWidget* outListBox = nullptr;
    QListWidget* startListBox = nullptr;
    QPushButton* goButton = nullptr;
    TresultGrid* timeGrid = nullptr;

    // The input rectangle: columns holding non-empty selected cells, the first of them, the first
    // such row and the number of rows to convert.
    int numcols = 0, left = 0, top = 0, M = 0;
};
