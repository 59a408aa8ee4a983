// The window "Genetic sequence statistics": length, polymorphic sites, base counts and average
// distances of aligned sequences (rows) in a 13-row table.
#pragma once

#include "app/analysisform.h"

class TresultGrid;

class TgenestatForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TgenestatForm(QWidget* owner);

    // Takes the selection, fills the table and shows the window.
    void execute();

    TresultGrid* statGrid = nullptr;
};
