// The window "Neighbour joining clustering": the neighbour-joining tree of the selected rows from
// any distance index, rooted at the last branch or on an outgroup row, with bootstrap supports,
// drawn with its branch lengths and saved as a Nexus tree file.
#pragma once

#include "analyses/multivariate_tests/neighjoin.h"
#include "app/analysisform.h"

class QComboBox;
class QLineEdit;
class TgraphScrollBox;

class TneighjoinForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TneighjoinForm(QWidget* owner);

    void execute();
    // One run (also the "Compute" button).
    void rerun();
    void FormResize();
    void saveButtonClick();

    QComboBox* corrCombo = nullptr;
    QComboBox* rootCombo = nullptr;
    QLineEdit* bootEdit = nullptr;
    QPushButton* saveButton = nullptr;
    TgraphScrollBox* graphbox = nullptr;

    TmyarrayP data;
    int M = 0, N = 0;
    int errflag = 0;
    int bootn = 0;
    int index = 0; // running leaf counter of the drawing
    njtree::nodetypeP root;

private:
    void plot_tree(njtree::nodetype* node, double y);
};
