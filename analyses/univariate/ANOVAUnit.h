// The window "Several-sample tests": one-way ANOVA of two or more samples (the selected columns, or
// one column split by its groups) with Levene's, Welch's and a permutation test, the residual plot
// with its Shapiro-Wilk test, Tukey's pairwise comparisons, the Kruskal-Wallis test and pairwise
// Mann-Whitney and Dunn tables. Everything runs on the user-interface thread.
#pragma once

#include <vector>

#include "analyses/univariate/groupcomparisons.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TgraphPane;
class TresultGrid;
class TresultText;

class TANOVAForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TANOVAForm(QWidget* owner);

    // Takes the selected samples, runs every test and shows the window.
    void execute();
    // The ANOVA text and Tukey's Q values; false (after its message) when a sample is unusable.
    bool anova();
    // Tukey's p values by the algorithm chosen in ComboBox2 (only after a successful anova).
    void filltukey();
    // The residual plot of the type chosen in ComboBox1.
    void columnsplot();
    // The Kruskal-Wallis text with Dunn's and the Mann-Whitney results; sizes their tables.
    bool kruskal();
    void fillmannwhit();
    void filldunns();

    // The samples, one column each (owned).
    TcolumnsP columns;
    // Per valid value in sample order: its sample's mean, and the value.
    TarrayD resmeans, resvals;
    int32_t numbins = 0;
    double startbin = 0, endbin = 0;
    TarrayDD lundP, copenhaverP;
    // Dunn's p, Bonferroni p, z and sequential Bonferroni marks (dunnsP, dunnbonfP, dunnsZ,
    // seqbonfsig_dunn); and those of the Mann-Whitney tests (mannwhitP, mannwhitbonfP, mannwhitU,
    // seqbonfsig).
    Tpairtable dunns, mannwhits;
    bool anovaOK = false;

    QTabWidget* TabControl1 = nullptr;
    TresultText* anova_HTMLText = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QSpinBox* binsSpin = nullptr;
    QLineEdit* startEdit = nullptr;
    QLineEdit* endEdit = nullptr;
    QCheckBox* normalCheck = nullptr;
    QCheckBox* kernelCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    QLabel* WLabel = nullptr;
    QLabel* pLabel = nullptr;
    TgraphPane* PaintBox1 = nullptr; // its grc is the residual graph
    TresultGrid* TMSFMXGrid1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    TresultText* kruskal_HTMLText = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    QComboBox* mannwhitCombo = nullptr;
    TresultGrid* TMSFMXGrid3 = nullptr;
    QComboBox* dunnsCombo = nullptr;

private:
    // The valid values of every sample.
    std::vector<TarrayD> samples() const;
    // The residuals r_i = resvals[i] - resmeans[i].
    TarrayD residuals() const;
    void startEditChange(QLineEdit* edit, double& bin);
    void residualcontrols(bool enable);
};
