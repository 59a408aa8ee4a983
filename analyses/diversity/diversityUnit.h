// The window "Alpha diversity indices": thirteen indices of every selected sample (one column a
// sample, one row a taxon), optionally with bootstrap limits, in a table and as a plot of one
// index across the samples.
#pragma once

#include <vector>

#include <QStringList>

#include "analyses/diversity/diversity.h"
#include "analyses/diversity/divform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TresultGrid;

class TdiversityForm : public TdivForm {
    Q_OBJECT
public:
    explicit TdiversityForm(QWidget* owner);

    // Takes the selected columns, shows the window and computes; nothing while a bootstrap runs.
    void execute();
    // Computes every sample from columns with the current options; false when it was refused (the
    // table and the plot then keep what they showed).
    bool compute();
    void fillgrid();
    void columnsplot();

    QTabWidget* TabControl1 = nullptr;
    TresultGrid* divGrid = nullptr;
    QLineEdit* bootEdit = nullptr;
    QComboBox* bootCombo = nullptr;
    QCheckBox* unbiasCheck = nullptr;
    QPushButton* computeButton = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* indexCombo = nullptr;
    QCheckBox* errorCheck = nullptr;
    QCheckBox* fenceCheck = nullptr;
    QCheckBox* flipCheck = nullptr;

    TcolumnsP columns;
    int ncols = 0;
    int32_t BOOTREP = 9999;
    bool haveboot = false;

    // What the table and the plot show: the samples' names, observed indices and limits (from 1).
    QStringList names;
    std::vector<Tdivobserved> observed;
    std::vector<Tdivlimits> limits;
};
