// The window "Map coordinate transformation": every selected row is read in a source format,
// turned into latitude and longitude and written in a target format into a result grid.
#pragma once

#include "app/analysisform.h"
#include "numlib/records.h"

class QListWidget;
class TresultGrid;

class TcoordtransForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TcoordtransForm(QWidget* owner);

    // Takes the selection and shows the window (nothing is converted yet).
    void execute();
    // "Convert".
    void goButtonClick();

    QListWidget* fromListBox = nullptr;
    QListWidget* toListBox = nullptr;
    QPushButton* goButton = nullptr;
    TresultGrid* outGrid = nullptr;

    TmyarrayP arr;
    int M = 0, numcols = 0;
};
