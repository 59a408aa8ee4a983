// The layout choices of both import dialogs, and the Excel import settings dialog, which is created
// at start-up and kept, so it remembers the last choice.
#pragma once

#include <functional>

#include <QDialog>

#include "app/formats/staging.h"

class QGroupBox;
class QRadioButton;
class QWidget;

// The groups "Rows contain" and "Columns contain" with their radio buttons, presets "Names, data".
struct Tlayoutgroups {
    QGroupBox* rowsGroup = nullptr;
    QGroupBox* columnsGroup = nullptr;
    QRadioButton *norowRadio = nullptr, *rownameRadio = nullptr, *rowsymRadio = nullptr, *rowcolorRadio = nullptr;
    QRadioButton *nocolumnRadio = nullptr, *columnnameRadio = nullptr, *columntypeRadio = nullptr;

    // Creates the two groups as children of parent.
    void create(QWidget* parent);
    // Start column 4, 3, 2 or 1 and start row 3, 2 or 1 by the checked buttons.
    Timportlayout layout() const;
};

class TimportsettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TimportsettingsForm(QWidget* parent = nullptr);
    Tlayoutgroups groups;
    // Shows the dialog modally; true for OK.
    bool ask();
};

// Tests answer the dialog through a handler that sets the choices and returns true for OK; an
// empty function restores the real dialog. Returns the previous handler.
using TimportsettingsHandler = std::function<bool(TimportsettingsForm& form)>;
TimportsettingsHandler setimportsettingshandler(TimportsettingsHandler handler);
