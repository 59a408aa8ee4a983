// The windows "Correlation length analysis" and "Minimal Spanning Tree analysis": the distribution
// of the pair distances (or of the spanning tree's edge lengths) of a point pattern in equal
// classes and their mean, against 999 random patterns in the study rectangle computed in a
// background task: a 95% envelope and the mean per class, the expected mean and a Monte Carlo p.
#pragma once

#include "analyses/spatial/pointforms.h"
#include "analyses/spatial/pointpattern.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// What the two windows share; statistic is the window's: computecorr or computemst.
class TclassdistForm : public TpointtaskForm {
    Q_OBJECT
public:
    using Tstatistic = double (*)(const TarrayD& x, const TarrayD& y, int n, int bins, double rangex, double rangey,
                                  TarrayD& counts, TarrayD& centres);
    TclassdistForm(QWidget* owner, const QString& caption, const QString& helppage, int defaultbins,
                   const QString& name, Tstatistic statistic);
    // The task reads the window's fields: it ends before they go.
    ~TclassdistForm() override;

    void execute();
    // The start step: reads the classes, computes the data's distribution and starts the task.
    void compute();
    void filltable();
    void columnsplot() override;

    QCheckBox* confCheck = nullptr;
    QCheckBox* meanCheck = nullptr;
    QCheckBox* residCheck = nullptr;
    QLineEdit* binsEdit = nullptr;
    QLabel* distLabel = nullptr;
    QLabel* expLabel = nullptr;
    QLabel* pLabel = nullptr;

    TcolumnsP columns;
    int N = 0;
    int BINS = 0;
    Tpointrect rect; // the study rectangle
    double rangex = 0, rangey = 0;
    double sbar = 0, csr_sbar = 0, p = 0;
    TarrayD vec1, vec2;                   // 1..N
    TarrayD dist, fd, fdlo, fdhi, fdmean; // 1..BINS

private:
    Tstatistic statistic;
    int defaultbins;
    QString name; // "f" or "m": the table's titles
    // The task's buffers: counts (rows 1..999) and the mean of every random pattern.
    std::vector<TarrayD> simulated;
    TarrayD means;
    int32_t seed = 1;
};

class TcorrlengthForm : public TclassdistForm {
    Q_OBJECT
public:
    explicit TcorrlengthForm(QWidget* owner);
};

class TmstForm : public TclassdistForm {
    Q_OBJECT
public:
    explicit TmstForm(QWidget* owner);
};
