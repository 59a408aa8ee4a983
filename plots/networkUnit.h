// The window "Network plot": the rows of the selected block as the nodes of a network whose edges
// join the pairs at or above a cutoff of their similarity (in percent of the matrix's range), placed
// on a circle or by the Fruchterman-Reingold layout. The window keeps its graph between reruns.
#pragma once

#include "app/plotform.h"

class QLineEdit;
class QPushButton;

class TnetworkForm : public TplotForm {
    Q_OBJECT
public:
    explicit TnetworkForm(QWidget* owner);
    void execute();
    // The similarity matrix, edge counts and node positions anew; false (after a message, with
    // nothing changed) when the chosen index cannot read the block.
    bool recompute();
    void columnsplot() override;

    QComboBox* corrCombo = nullptr;
    QComboBox* algoCombo = nullptr;
    QLineEdit* cutoffEdit = nullptr;
    QPushButton* redrawButton = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* scalenodesCheck = nullptr;
    QCheckBox* edgelengthCheck = nullptr;

    TmyarrayP arr;
    int M = 0, N = 0;
    TarrayDD carr;
    double cutoff = 50;
    TarrayI cardinality;
    int maxcard = 1;
    TarrayD Vposx, Vposy;
    bool processing = false;
    // How often recompute has built the matrix and layout.
    int recomputes = 0;

private:
    int shownindex = 0; // the index of the matrix held
    QString cutofftext; // the cutoff text last confirmed
    void cutoffconfirmed();
    void optionrecompute();
};
