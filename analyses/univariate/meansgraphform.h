// What the two-way ANOVA windows with a graph of cell means share: the tab control with the ANOVA
// text ("Two-way ANOVA") and the graph ("Graph of means") with its "Flip axes" box and its
// "Factor order" choice, the selection they hold and the cell means the graph reads.
#pragma once

#include <QStringList>

#include "app/analysisform.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;
class TresultText;

class TmeansgraphForm : public TanalysisForm {
    Q_OBJECT
public:
    TmeansgraphForm(QWidget* owner, const QString& caption, const QString& helppage);

    // The graph of means from meang, r, c and the level names: the levels of the factor chosen in
    // "Factor order" on the category axis, one line with symbols per level of the other factor.
    void columnsplot();
    void ARadioChange();
    void BRadioChange();
    void flipCheckChange();
    // Keeps the cell means of the last computation with the level names from arr. Nested: B level
    // b holds B group b - 1 of the first A level (level 1 its group c) and is named after it.
    void setmeans(const TarrayDD& means, int levelsA, int levelsB, bool nested);

    QTabWidget* TabControl1 = nullptr;
    TresultText* anova_HTMLText = nullptr;
    TgraphPane* meansgraph = nullptr;
    QCheckBox* flipCheck = nullptr;
    QRadioButton* ARadio = nullptr;
    QRadioButton* BRadio = nullptr;

    TmyarrayP arr;
    int32_t M = 0, r = 0, c = 0;
    // Cell means [1..r][1..c]; MISSING for a cell without values.
    TarrayDD meang;
    // Names of the A levels 1..r and of the B levels 1..c (from index 0), and of the data column.
    QStringList anames, bnames;
    QString dataname;
};

// Mark-up text of a name ("<" as "&lt;").
QString markupescape(const std::string& name);
// The ANOVA table header and one line: name, SS and df, and MS, F and p where given.
QString anovaheader();
QString anovaline(const QString& label, double ss, int df);
QString anovaline(const QString& label, double ss, int df, double ms);
QString anovaline(const QString& label, double ss, int df, double ms, double F, double p);
