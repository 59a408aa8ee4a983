// The window "Hierarchical clustering": the rows of the selection joined into a dendrogram by
// paired group, single linkage or Ward's method, with constraints, two-way mode, the cophenetic
// correlation, a clade bootstrap and the Nexus tree file.
#pragma once

#include "analyses/multivariate_tests/cluster.h"
#include "analyses/multivariate_tests/dendrogram.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class TgraphScrollBox;

class TclusterForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TclusterForm(QWidget* owner);

    // Takes the selection and runs; the window is shown after a run that built a tree.
    void execute();
    // One complete run (also the "Compute" button).
    void dendroplot();
    // The picture follows the window and the size the tree needs.
    void FormResize();
    void saveButtonClick();
    void algoComboChange();
    void groupRadioChange();

    QComboBox* algoCombo = nullptr;
    QComboBox* corrCombo = nullptr;
    QCheckBox* twowayCheck = nullptr;
    QRadioButton* noneRadio = nullptr;
    QRadioButton* stratRadio = nullptr;
    QRadioButton* groupRadio = nullptr;
    QCheckBox* collapseCheck = nullptr;
    QLineEdit* bootEdit = nullptr;
    QLabel* cophLabel1 = nullptr;
    QLabel* cophLabel2 = nullptr;
    QPushButton* saveButton = nullptr;
    QProgressBar* progressBar = nullptr;
    TgraphScrollBox* graphbox = nullptr;

    TmyarrayP data;
    int M = 0, N = 0;
    TarrayD colmeans;
    clustertree::nodetypeP root, root2;
    int errflag = 1;
    int bootn = 0;
    double leaflevel = 1.0;
    int clevel = 0;
    clustertree::Tdendrogram layout;

private:
    void buildtwoway(int index, clustertree::Tjoiner joiner, clustertree::Tconstraint constraint);
    void runbootstrap(int index, clustertree::Tjoiner joiner, clustertree::Tconstraint constraint,
                      const TarrayI& groups);
};
