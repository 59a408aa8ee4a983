// The mixed-distance dialog: the user picks one distance measure for each column type. The
// mixeddist and mixedsim overloads here show it (owned by the asking window) and hand the answers
// to the numerical library's mixed distance.
#pragma once

#include <functional>

#include <QDialog>

#include "numlib/mixeddist.h"

class QComboBox;
class QLabel;
class QPushButton;

class TmixeddistForm : public QDialog {
    Q_OBJECT
public:
    explicit TmixeddistForm(QWidget* owner = nullptr);

    // Adds the numbers of columns of each type to the counts and disables the chooser of each type
    // that has no column.
    void counttypes(const TStringList& types);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QComboBox* contCombo;
    QComboBox* ordinalCombo;
    QComboBox* nominalCombo;
    QComboBox* binaryCombo;
    QPushButton* closeButton;

    int numcont = 0, numord = 0, numnom = 0, numbin = 0;

    void FormCreate();
    void closeButtonClick();
};

// Replaces the modal run of the dialog: the handler gets the counted dialog, may change its
// choosers, and its choices are then read as if the user had closed it. Tests install one; an
// empty function restores the real dialog. Returns the previous handler.
using TmixeddistHandler = std::function<void(TmixeddistForm&)>;
TmixeddistHandler setmixeddisthandler(TmixeddistHandler handler);

// The chooser that shows the dialog owned by owner (see Tmixedchooser).
Tmixedchooser mixeddistdialog(QWidget* owner);

// mixeddist and mixedsim with the dialog owned by owner (shown when reuse is false).
void mixeddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
               int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, QWidget* owner);
void mixedsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
              int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, QWidget* owner);
