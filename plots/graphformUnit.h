// The window "Graph": the selected columns, or rows, as series against their index.
#pragma once

#include "app/plotform.h"

class TgraphForm : public TplotForm {
    Q_OBJECT
public:
    explicit TgraphForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QComboBox* typeComboBox = nullptr;
    QCheckBox* silhouetteCheck = nullptr;
    QCheckBox* logCheck = nullptr;
    QCheckBox* avgCheck = nullptr;
    QCheckBox* xlabelsCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    QCheckBox* rowsCheck = nullptr;
    TcolumnsP columns;
    TmyarrayP arr;
};
