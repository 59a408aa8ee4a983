// The window "Correlation": a correlation statistic with its p value for every pair of the
// selected columns (Pearson, Spearman's D or rs, Kendall's tau, polyserial, partial linear), with
// permutation p values and a Bonferroni correction, as a table and as a matrix plot.
#pragma once

#include "app/analysisform.h"
#include "numlib/types.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;
class TgraphPane;
class TresultGrid;

class TcorrelationForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TcorrelationForm(QWidget* owner);

    // Takes the selected block, computes and shows the window.
    void execute();
    // Fills rvals, pvals and (with "Permutation p") ppvals; false after an error message.
    bool compute();
    void filltable();
    void columnsplot();
    void recalc();

    TmyarrayP arr;
    int M = 0, N = 0;
    TarrayDD rvals, pvals, ppvals;
    bool haveperm = false;

    QTabWidget* TabControl1 = nullptr;
    TresultGrid* corrGrid = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QRadioButton *pearsonRadio = nullptr, *spearmanDRadio = nullptr, *spearmanRSRadio = nullptr,
                 *kendallRadio = nullptr, *polyserialRadio = nullptr, *partialRadio = nullptr;
    QRadioButton *stat_and_pRadio = nullptr, *statisticRadio = nullptr, *pRadio = nullptr, *permutRadio = nullptr;
    QRadioButton *pnoneRadio = nullptr, *pcrossRadio = nullptr, *pblankRadio = nullptr, *ppinkRadio = nullptr;
    QCheckBox *bonfCheck = nullptr, *diagonalCheck = nullptr, *lowerCheck = nullptr, *ellipseCheck = nullptr;

private:
    QStringList names;
    double bonferroni(double p) const;
};
