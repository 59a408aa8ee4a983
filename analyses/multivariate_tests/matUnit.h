// The window "Modern Analog Technique": reconstructs the environmental variable of downcore samples
// from their nearest modern analogs, validates by leave-one-out and shows the dissimilarity
// histogram and the semivariogram of the modern samples.
#pragma once

#include "analyses/multivariate_tests/mat.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TgraphPane;
class TresultGrid;

class TmatForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmatForm(QWidget* owner);

    // Takes and checks the selection, builds the blocks, computes and shows the window.
    void execute();
    // The dissimilarities of the chosen measure and the default threshold.
    void newdistance();
    // The reconstructions with the current edits, the semivariogram defaults and every display.
    void compute();
    void plot();
    void plotdistances();
    void semiplot();
    void optimButtonClick();

    TmyarrayP arr;
    TarrayDD modernarr, palarr, moddist, crossdist;
    TarrayD env, moddist_vec, modreconenv, palreconenv;
    int32_t nretain = 5;
    double dist_threshold = 0, jump_threshold = 0;
    int ntax = 0, nmod = 0, npal = 0, ndist = 0;
    bool computed = false;

    // Semivariogram. More classes than maxbins are not taken (memory and the model search grow
    // with them).
    static constexpr int maxbins = 10000;
    TarrayD dvec, svec, bindvec, binsvec;
    int numbins = 10, pairsN = 0, semivarmodel = 0;
    double maxxsemi = 0, nugget = 0, scale = 0, range = 0;

    QTabWidget* tabs = nullptr;
    // "Plot".
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QComboBox* weightCombo = nullptr;
    QComboBox* corrCombo = nullptr;
    QLineEdit* distEdit = nullptr;
    QLineEdit* NanaEdit = nullptr;
    QLineEdit* jumpEdit = nullptr;
    QCheckBox* jumpCheck = nullptr;
    QLabel* r2Label = nullptr;
    QLabel* rmsepLabel = nullptr;
    QPushButton* computeButton = nullptr;
    // "Dissimilarities".
    TgraphPane* PaintBox2 = nullptr;
    // "Semivariogram".
    TgraphPane* PaintBox3 = nullptr;
    QComboBox* modelCombo = nullptr;
    QLineEdit* nuggetEdit = nullptr;
    QLineEdit* rangeEdit = nullptr;
    QLineEdit* scaleEdit = nullptr;
    QPushButton* optimButton = nullptr;
    QLabel* r2matLabel = nullptr;
    QLineEdit* binsEdit = nullptr;
    QRadioButton* semiRadio = nullptr;
    QRadioButton* countRadio = nullptr;
    // "Reconstructions" and "Cross validation".
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;

private:
    // Writes a semivariogram parameter into its edit and takes the number the edit shows.
    static void setparameter(QLineEdit* edit, double& field, double value, int digits, int expdigits);
};
