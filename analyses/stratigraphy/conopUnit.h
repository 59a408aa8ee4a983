// The window "Constrained optimization": takes the selected block (rows are sections, two columns
// per taxon with the levels of its first and last appearance), anneals a composite sequence of the
// events when Compute is pressed, and shows the optimization history, the composite ranges and
// each section's placed ranges.
#pragma once

#include "analyses/stratigraphy/conop.h"
#include "app/analysisform.h"
#include "numlib/records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class TgraphPane;
class TresultGrid;

class TconopForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TconopForm(QWidget* owner);

    // Fetches the selection, warns about its size, fills the section list and shows the window.
    void execute();
    // Compute: one run and the outputs. While a run is going on the button reads "Stop" and ends
    // the run after the current cooling step.
    void goButtonClick();
    // One run: reads the parameters (an invalid one is replaced by its start value, with a message)
    // and anneals. False when the selection is refused (with a message).
    bool simana();
    // The three outputs; each does nothing before the first run.
    void optimplot();
    void fillrangegrid();
    void sectionsplot();

    QLineEdit* coolstepsEdit = nullptr;
    QLineEdit* trialsEdit = nullptr;
    QLineEdit* tempEdit = nullptr;
    QLineEdit* coolEdit = nullptr;
    QRadioButton* randomRadio = nullptr;
    QRadioButton* firstRadio = nullptr;
    QPushButton* goButton = nullptr;
    QLabel* tempLabel = nullptr;
    QLabel* penaltyLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    TgraphPane* historyPane = nullptr;
    TresultGrid* rangeGrid = nullptr;
    QComboBox* sectionCombo = nullptr;
    TgraphPane* sectionPane = nullptr;

    TmyarrayP arr;
    int arrM = 0, arrN = 0;
    bool computed = false;
    Tconopengine engine;

private:
    bool stoprequested = false;
};
