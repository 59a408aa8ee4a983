/*
 * Builds the tabs shared by the component windows of outlines, takes over a checked selection and
 * draws an outline deformed along a component. Taking a selection only replaces the input data;
 * the harmonics, offsets and component count of the results on show stay until the derived window
 * completes a computation. The controls call virtual plot methods, through which the derived
 * window supplies its own results, and it passes its loadings back as a function for the
 * deformation drawing.
 */
#include "analyses/morphometrics/efacomponents.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/morphometrics/efa.h"
#include "analyses/morphometrics/efapanes.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TefacomponentsForm::TefacomponentsForm(QWidget* owner, const QString& caption, bool pcachecks)
    : TordinationForm(owner, caption, QString()), pcachecks(pcachecks) {
    TabControl1 = new QTabWidget(this);
    summaryGrid = addefasummarypage(TabControl1, summaryside, modesSpin, rotCheck);

    QVBoxLayout* Panel2 = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Scatter plot"), Panel2);
    // The score table keeps the scaling it was filled with until the next Compute.
    buildscattercontrols(
        this, Panel2, [this] { columnsplot1(); }, [] {});

    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Scores"));

    QVBoxLayout* Panel3 = nullptr;
    PaintBox2 = addgraphpage(TabControl1, QStringLiteral("Deformations"), Panel3);
    addefadeformcontrols(Panel3, shapeCombo, scoreSpin, eigenvalCheck);

    TMSFMXGrid2 = new TresultGrid(TabControl1);
    TabControl1->addTab(TMSFMXGrid2, QStringLiteral("Loadings"));

    QVBoxLayout* Panel5 = nullptr;
    PaintBox3 = addgraphpage(TabControl1, QStringLiteral("Scree plot"), Panel5);
    brstickCheck = new QCheckBox(QStringLiteral("Broken stick"));
    Panel5->addWidget(brstickCheck);
    settabs(TabControl1);
    addbusyindicator();

    // The calls are resolved when a signal arrives, so they reach the derived window's plots. They
    // are connected after the controls have their starting values.
    connect(shapeCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(); });
    connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, [this] { columnsplot2(); });
    connect(eigenvalCheck, &QCheckBox::toggled, this, [this] { columnsplot2(); });
    connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
}

void TefacomponentsForm::execute() {
    // A running computation reads the outlines through arr, so the selection must not be exchanged
    // beneath it.
    if (processing)
        return;
    TmyarrayP selected;
    if (!readarray(selected, !pcachecks))
        return;
    if (const QString problem = efadataproblem(*selected, true, pcachecks); !problem.isEmpty()) {
        showerror(problem);
        return;
    }
    err = 0;
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    N2 = N / 2;
    // Called last, so that an override finds arr and its dimensions already in agreement.
    datataken();
    show();
}

QStringList TefacomponentsForm::coeffnames() const {
    QStringList names;
    for (int p = 1; p <= KM; ++p)
        names << QString::fromStdString(efa::coeffname(p));
    return names;
}

void TefacomponentsForm::drawdeformation(const TarrayD& base,
                                         const std::function<double(int p, int c, bool scaled)>& loading) {
    // Without a chosen entry the index is -1 and component 1 is used; index 2 gives component 3.
    const int c = std::max(0, shapeCombo->currentIndex()) + 1;
    const bool scaled = eigenvalCheck->isChecked();
    // Has to match base, which is also indexed 1..KM and must come from the same run as kmax and
    // the offsets: 20 harmonics need 81 elements, element 0 unused.
    TarrayD direction(static_cast<size_t>(KM) + 1, 0.0);
    for (int p = 1; p <= KM; ++p)
        direction[p] = loading(p, c, scaled);
    TarrayD x, y;
    efa::shapeoutline(base, &direction, scoreSpin->value(), kmax, ea0, ec0, x, y);
    drawefaoutline(PaintBox2, x, y, efa::shapepoints);
}
