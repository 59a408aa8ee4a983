// The window "Several-sample repeated measures tests": the selected block read as subjects (rows)
// by treatments (columns), with the repeated-measures ANOVA, Tukey's pairwise comparisons, the
// Friedman test and pairwise Wilcoxon signed-rank tests. Everything runs on the user-interface
// thread; the window draws no graph.
#pragma once

#include "analyses/univariate/groupcomparisons.h"
#include "app/analysisform.h"

class QComboBox;
class QTabWidget;
class TresultGrid;
class TresultText;

class TonewayrepmeasForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TonewayrepmeasForm(QWidget* owner);

    // Takes the selected block, runs every test and shows the window.
    void execute();
    // The ANOVA text and Tukey's table; false (after its message) when a treatment is constant.
    bool anova();
    // The Friedman text and the pairwise Wilcoxon results; sizes the Wilcoxon table.
    bool friedman();
    void fillwilcox();

    // The subjects x treatments matrix (owned).
    TmyarrayP arr;
    // Wilcoxon p, Bonferroni p, W and sequential Bonferroni marks (wilcoxP, wilcoxbonfP, wilcoxW,
    // seqbonfsig).
    Tpairtable wilcox;

    QTabWidget* TabControl1 = nullptr;
    TresultText* anova_HTMLText = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultText* friedman_HTMLText = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    QComboBox* mannwhitCombo = nullptr;

private:
    QStringList treatmentnames() const;
};
