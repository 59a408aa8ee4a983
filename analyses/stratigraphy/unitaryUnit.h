// The window "Unitary Associations": takes the selected block (rows are samples, numeric columns
// taxa, the first group column the sections), fills the three input tables of its Control tab and
// runs the method when "Compute" is pressed; then it shows the result tables and the four graphs.
// While a run goes on "Compute" reads "Stop" (it stops the run) and the window refuses to close.
#pragma once

#include <vector>

#include "analyses/stratigraphy/uagraphs.h"
#include "analyses/stratigraphy/unitary.h"
#include "app/analysisform.h"
#include "numlib/records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TgraphPane;
class TresultGrid;
class TuacontdetailForm;

class TunitaryForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TunitaryForm(QWidget* owner);

    // Fetches the selection, checks it and fills the section list and the input tables.
    void execute();
    // The same on a block given directly (the data of execute); false when the block is refused.
    bool load(TmyarrayP data);
    // Compute: one run, then every table and graph; while a run goes on: Stop.
    void goButtonClick();
    // The engine's input from the data, the Run tab and the input tables; false (after the
    // message) when the merge threshold is not a whole number.
    bool makeinput(TuaInput& in);

    // Tables (each does nothing without the result it shows).
    void fillsecsimgrid();
    void hardsuperposfillgrid();
    void markerfillgrid();
    void cooccurfillgrid();
    void fillvirtualedges();
    void filltaxfreqgrid();
    void setupdistribution();
    void filldistributiongrid();
    void filldiachrongrid();
    void maxcliqfillgrid();
    void fillcontrasgrid();
    void fillstatsgrid();
    void longestfillgrid();
    void fillcherrygrid();
    void fillunmergedgrid();
    void drawUAtable();
    void fillcorrtable();
    void uareprofillgrid();
    void fillrealarcsgrid();
    // Every table of a complete run, in the run's order.
    void filltables();

    // Graphs.
    void graphcliqplot();
    void graphreproplot();
    void graphbioplot();
    void cumulplot();

    // Files.
    void hardsuperpos_loadButtonClick();
    void hardsuperpos_saveButtonClick();
    void loadmarkerButtonClick();
    void savemarkerButtonClick();
    void uasaveButtonClick();
    // The click of a "Details" link of the contradictions table (target: the row number).
    void contrasGridCellAnchorClick(const QString& target);

    // Copy by the outer and inner tab; Print the whole window.
    void copyuaButtonClick();
    void printuaButtonClick();

    // The tab controls: TabControl1 outer, inner[k] inside outer tab k.
    QTabWidget* TabControl1 = nullptr;
    QTabWidget* inner[5] = {};

    // Run tab.
    QListWidget* sectionListBox = nullptr;
    QCheckBox* endemicCheck = nullptr;
    QCheckBox* skipmaxCheck = nullptr;
    QLineEdit* mergeEdit = nullptr;
    QLabel *reshorLabel = nullptr, *maxcliqLabel = nullptr, *uaLabel = nullptr, *contraLabel = nullptr,
           *cyclesLabel = nullptr, *virtuaLabel = nullptr;
    QPushButton* goButton = nullptr;
    QLabel* statusLabel = nullptr;

    TresultGrid *secsimGrid = nullptr, *hardsuperposGrid = nullptr, *markerGrid = nullptr;
    QPushButton *hardsuperpos_loadButton = nullptr, *hardsuperpos_saveButton = nullptr, *loadmarkerButton = nullptr,
                *savemarkerButton = nullptr;

    // Taxa.
    TgraphPane* PaintBox3 = nullptr;
    QCheckBox *biostratlabelCheck = nullptr, *biostratedgeCheck = nullptr, *biostratarcCheck = nullptr,
              *biostratcycleCheck = nullptr, *biostrats3Check = nullptr;
    QComboBox* biostratCombo = nullptr;
    TresultGrid *cooccurGrid = nullptr, *virtualedgesGrid = nullptr, *taxfreqGrid = nullptr,
                *distributionGrid = nullptr, *diachronGrid = nullptr;
    QSpinBox* taxdistribSpin = nullptr;
    QLabel *taxLabel2 = nullptr, *taxLabel3 = nullptr;

    // Cliques.
    TresultGrid *maxcliqGrid = nullptr, *contrasGrid = nullptr, *statsGrid = nullptr;
    QCheckBox* maxcliq_dictCheck = nullptr;

    // Cliques graph.
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox *hardCheck = nullptr, *noncontraCheck = nullptr, *contraCheck = nullptr, *cycleCheck = nullptr;
    QComboBox* maxcliqCombo = nullptr;
    TresultGrid *longestGrid = nullptr, *cherryGrid = nullptr, *unmergedGrid = nullptr;

    // UAs.
    TresultGrid* uaGrid = nullptr;
    QCheckBox *observedCheck = nullptr, *dictCheck = nullptr, *sortCheck = nullptr, *transposeCheck = nullptr;
    QPushButton* uasaveButton = nullptr;
    TresultGrid *corrGrid = nullptr, *reproGrid = nullptr, *realarcsGrid = nullptr;
    TgraphPane* PaintBox2 = nullptr;
    QCheckBox *reprosuperCheck = nullptr, *repromergeCheck = nullptr;
    TgraphPane* PaintBox4 = nullptr;

    TmyarrayP arr;
    Tunitary ua;
    // The UA table as shown: codes by row (UA) and taxon column in the shown order.
    TarrayII& uaarray = ua.st.uaarray;
    // True while the engine's state holds the complete result of the latest run.
    bool computed() const { return ua.st.computed && !processing; }

private:
    bool stoprequested = false;
    // The codes and the "Discontinuities" state of the UA table as last drawn (its cell painter).
    TarrayII uacodes;
    bool uadiscontinuities = false;
    std::vector<std::string> names() const;
    QString taxonname(int t) const;
    TresultGrid* addgrid(QTabWidget* tabs, const QString& caption, int colwidth);
    // A page with a graph pane and a right-hand panel for its controls.
    TgraphPane* graphpage(QTabWidget* tabs, const QString& caption, QVBoxLayout*& panel);
    // "Show ..." over a combo box holding "All"; the panel's own "Graph settings" for pane.
    QComboBox* showcombo(QVBoxLayout* panel, const QString& caption);
    void addgraphsettings(QVBoxLayout* panel, TgraphPane* pane);
    void buildcontrol();
    void buildtaxa();
    void buildcliques();
    void buildcliquesgraph();
    void builduas();
    // Table rows of an input grid (rows 1 on, fields 0..fields - 1) and back.
    static std::vector<std::vector<std::string>> tablerows(const TresultGrid* grid, int fields);
    void loadtable(TresultGrid* grid, int fields);
    void savetable(const TresultGrid* grid, int fields);
};
