/*
 * Builds the window's pages, runs the ordination on demand and turns its result into two plots and
 * two tables. execute loads the selected block; recompute splits it into environmental and data
 * columns, gets dissimilarities from pco::distances and passes them to nmds::ordinate. Both steps
 * fill locals, and res, carr, shown and envnames are replaced together afterwards, before the
 * plotting and filling methods run. Those methods work from this stored solution, so the option
 * controls can call them without a new computation. The runs let events through, so recompute
 * checks that the window still exists before it touches a member again.
 */
#include "analyses/ordination/nmdsUnit.h"

#include <algorithm>
#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ordination/pco.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The box needs its layout before the first call, as the radio is added through box->layout(). Qt
// makes radios exclusive among siblings of one parent, so 2D/3D and 1+2/2+3 stay independent
// choices although they share a page.
QRadioButton* nmdsradio(QGroupBox* box, const QString& caption, bool checked) {
    auto* radio = new QRadioButton(caption, box);
    radio->setChecked(checked);
    box->layout()->addWidget(radio);
    return radio;
}

} // namespace

TnmdsForm::TnmdsForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Non-metric Multidimensional Scaling"), QStringLiteral("nmds.htm")) {
    auto* tabs = new QTabWidget(this);

    // Holds the control column of the page made last: the second addgraphpage call takes the same
    // variable, so controls of the scatter page must be added before it.
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(tabs, QStringLiteral("Scatter plot"), side);
    QWidget* page = PaintBox1->parentWidget();
    corrCombo = addlabelledcombo(page, side, QStringLiteral("Similarity index"),
                                 qstringlist(indexlistnames(Tindexlist::common)));
    corrCombo->setMaxVisibleItems(24);
    auto* dims = new QGroupBox(QStringLiteral("Dimensionality"), page);
    dims->setLayout(new QHBoxLayout);
    dim2DRadio = nmdsradio(dims, QStringLiteral("2D"), true);
    dim3DRadio = nmdsradio(dims, QStringLiteral("3D"), false);
    side->addWidget(dims);
    GroupBox2 = new QGroupBox(QStringLiteral("Plot axes"), page);
    GroupBox2->setLayout(new QHBoxLayout);
    ax12Radio = nmdsradio(GroupBox2, QStringLiteral("1+2"), true);
    ax23Radio = nmdsradio(GroupBox2, QStringLiteral("2+3"), false);
    side->addWidget(GroupBox2);
    auto* envrow = new QHBoxLayout;
    envrow->addWidget(new QLabel(QStringLiteral("Environm. variabs:"), page));
    envirEdit = new QLineEdit(QStringLiteral("0"), page);
    envirEdit->setAlignment(Qt::AlignRight);
    envirEdit->setMaximumWidth(50);
    envrow->addWidget(envirEdit);
    side->addLayout(envrow);
    ellipseCheck = addcheck(page, side, QStringLiteral("95% ellipses"));
    convexCheck = addcheck(page, side, QStringLiteral("Convex hulls"));
    mstCheck = addcheck(page, side, QStringLiteral("Min. spanning tree"));
    labelsCheck = addcheck(page, side, QStringLiteral("Row labels"));
    grouplabelsCheck = addcheck(page, side, QStringLiteral("Group labels"));

    auto* scores = new QWidget(tabs);
    auto* scoreslayout = new QVBoxLayout(scores);
    dataCombo = new QComboBox(scores);
    dataCombo->addItems({QStringLiteral("Scores"), QStringLiteral("Environmental variables")});
    scoreslayout->addWidget(dataCombo, 0, Qt::AlignLeft);
    TMSFMXGrid1 = new TresultGrid(scores);
    scoreslayout->addWidget(TMSFMXGrid1, 1);
    tabs->addTab(scores, QStringLiteral("Scores"));

    PaintBox2 = addgraphpage(tabs, QStringLiteral("Shepard plot"), side);
    // The valuelabel lambda below captures page by reference, so page must point at the Shepard
    // page before a label is made.
    page = PaintBox2->parentWidget();
    auto* values = new QGridLayout;
    // Makes one grid row of caption and value. The value label goes out through the reference; the
    // caption is returned because the Axis 3 row must be hidden and shown as a whole.
    const auto valuelabel = [&](int row, const QString& caption, QLabel*& value) {
        auto* c = new QLabel(caption, page);
        values->addWidget(c, row, 0);
        value = new QLabel(page);
        values->addWidget(value, row, 1);
        return c;
    };
    valuelabel(0, QStringLiteral("Stress:"), stressLabel);
    values->addWidget(new QLabel(QStringLiteral("R^2:"), page), 1, 0);
    valuelabel(2, QStringLiteral("Axis 1:"), R2Label1);
    valuelabel(3, QStringLiteral("Axis 2:"), R2Label2);
    Label6 = valuelabel(4, QStringLiteral("Axis 3:"), R2Label3);
    Label6->hide();
    R2Label3->hide();
    side->addLayout(values);

    TMSFMXGrid2 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Variance"));
    settabs(tabs);

    // The button has to be added before the next line can give it its caption.
    addrecomputebutton([this] { recompute(); });
    recomputeButton->setText(QStringLiteral("Compute"));
    addprogressbar();

    // Connected after the check boxes and radios got their initial states, so building the window
    // draws nothing.
    connectredraw({}, {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck}, [this] { plotplot(); });
    // Switching between two exclusive radios emits toggled twice, once for the one going off;
    // acting only on the checked one draws the plot once.
    for (QRadioButton* radio : {ax12Radio, ax23Radio})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                plotplot();
        });
    connect(dataCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            fillscores();
    });
    resize(660, 500);
}

void TnmdsForm::execute() {
    // A request from the menu while the starts let events run.
    if (processing)
        return;
    // Cleared before the block is replaced, so that the scatter plot and the score table do not
    // combine the old solution with newly loaded rows.
    computed = false;
    if (!rereadblock(arr, 2, 2, QStringLiteral("At least 2 rows and 2 columns required")))
        return;
    plotplot();
    plotshepard();
    show();
}

void TnmdsForm::recompute() {
    // Nothing to do before a block is loaded. The processing test stops a second computation from
    // starting inside the first while that one lets events run.
    if (!arr || processing)
        return;
    int32_t E = 0;
    if (!readcount(envirEdit->text(), E))
        return;
    // The first E columns are environmental and the rest enter the dissimilarities: 6 columns with
    // E = 2 leave N = 4. An E above the column count makes N negative, which the test below also
    // refuses.
    const int M = arr->numrows, N = arr->numcolumns - E;
    if (M < 2 || N < 2) {
        showerror(QStringLiteral("At least 2 rows and %1 columns required").arg(E + 2));
        return;
    }
    const int nd = dim2DRadio->isChecked() ? 2 : 3;
    if (nd == 2) {
        // Two dimensions have only the axis pair 1+2. If 2+3 was checked, this fires its toggled
        // handler and redraws the plot, still from the previous solution.
        ax12Radio->setChecked(true);
        GroupBox2->setEnabled(false);
    } else {
        GroupBox2->setEnabled(true);
    }
    // Becomes null when the window is destroyed during the runs, which is the only way to tell
    // afterwards whether members may be used.
    QPointer<TnmdsForm> self(this);
    beginprogress({recomputeButton});

    // The data columns after the environmental ones.
    TarrayDD data = makematrix(M, N);
    // Both sides count from 1, hence the + 1. With E = 2 and N = 4, columns 3..6 of the block
    // become columns 1..4 of data.
    for (int i = 1; i <= M; ++i)
        std::copy(arr->arr[i].begin() + 1 + E, arr->arr[i].begin() + 1 + E + N, data[i].begin() + 1);
    Tindexoptions options;
    // Drops the types of the environmental columns so that the remaining ones line up with the
    // columns of data. The list is 0-based and may be shorter than E; the min then gives an empty
    // list instead of an iterator past the end.
    options.types.assign(arr->datatypes.begin() + std::min<size_t>(E, arr->datatypes.size()), arr->datatypes.end());
    options.chooser = mixeddistdialog(this);
    TarrayDD distances;
    nmds::Tnmdsresult r;
    bool done = false;
    try {
        // The runs start only when the dissimilarities were formed. The callback turns the run
        // number into a percentage of runs finished: run 1 gives 0, run 11 gives 1000 / 11 = 90.
        // Its false, returned once the window is gone, ends ordinate with false.
        done = pco::distances(corrCombo->currentIndex(), data, M, N, options, distances) &&
               nmds::ordinate(
                   distances, M, nd, [&](int run) { return progressstep((run - 1) * 100 / nmds::NUMRUNS); }, r);
    } catch (const std::bad_alloc&) {
        if (self)
            showerror(QStringLiteral("Out of memory"));
        done = false;
    }
    // With the window gone there are no controls left to restore, so endprogress is skipped as
    // well.
    if (!self)
        return;
    // Takes the full block, not data, because the variables are its columns 1..E; with E = 0 envN
    // becomes 0 and no vectors are drawn.
    if (done)
        nmds::envcorrelations(r, arr->arr, E);
    // Comes before the test of done, so that the controls are enabled again after a failed
    // computation too.
    endprogress();
    if (!done)
        return;
    // Without variables the second table would have no rows, so the choice is put back to the
    // scores and locked.
    if (E == 0) {
        dataCombo->setCurrentIndex(0);
        dataCombo->setEnabled(false);
    } else {
        dataCombo->setEnabled(true);
    }
    // No events run between these assignments, so a redraw never meets new coordinates with old
    // names or colours.
    carr = std::move(distances);
    res = std::move(r);
    shown = rowattributes(*arr);
    envnames = shown.colnames.mid(0, E);
    computed = true;
    plotplot();
    plotshepard();
    fillscores();
    fillvariance();
}

// The radio may stay on 2+3 while the stored solution has two dimensions, so the solution decides,
// not the radio alone.
bool TnmdsForm::plots23() const { return ax23Radio->isChecked() && res.nd == 3; }

void TnmdsForm::plotplot() {
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc;
    // Before a solution exists res.nd says nothing, and the axis captions follow the radio alone.
    const bool a23 = computed ? plots23() : ax23Radio->isChecked();
    grc->xlabeltext = a23 ? QStringLiteral("Coordinate 2") : QStringLiteral("Coordinate 1");
    grc->ylabeltext = a23 ? QStringLiteral("Coordinate 3") : QStringLiteral("Coordinate 2");
    updatescale(grc);
    if (!computed) {
        PaintBox1->showplot();
        return;
    }
    const TarrayD& x = a23 ? res.vec2 : res.vec1;
    const TarrayD& y = a23 ? res.vec3 : res.vec2;
    addsymbolpoints(grc, x, y, 1, shown.rowsymbols, shown.rowcolors, false);
    addlabels(grc, x, y, 0xFF0000FF, shown.rownames, labelsCheck->isChecked(), false);
    addgroupshapes(grc, x, y, shown, res.M, ellipseCheck->isChecked(), convexCheck->isChecked(),
                   grouplabelsCheck->isChecked(), mstCheck->isChecked());
    if (res.envN > 0) {
        // The range runs over points 1..M only; element 0 is unused and would distort it.
        const auto [ymin, ymax] = std::minmax_element(y.begin() + 1, y.begin() + res.M + 1);
        // Correlations lie in -1..1, so D brings the vectors to the size of the point cloud. With
        // y from -0.3 to 0.5, D = 0.7 * 0.8 = 0.56, and a correlation of 0.5 reaches 0.28 from the
        // origin.
        const double D = 0.7 * (*ymax - *ymin);
        const TarrayD& cx = a23 ? res.envcorr2 : res.envcorr1;
        const TarrayD& cy = a23 ? res.envcorr3 : res.envcorr2;
        for (int k = 1; k <= res.envN; ++k) {
            addline(grc, 1, 0xFF008000, TStrokeDash::Solid, 0, 0, D * cx[k], D * cy[k], -1);
            addtext(grc, 1, 0xFF008000, envnames.value(k - 1), true, D * cx[k], D * cy[k]);
        }
    }
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

void TnmdsForm::plotshepard() {
    if (PaintBox2->startplot()) {
        PaintBox2->grc->axes = true;
        PaintBox2->grc->xlabeltext = QStringLiteral("Target rank");
        PaintBox2->grc->ylabeltext = QStringLiteral("Obtained rank");
    }
    grcontext* grc = PaintBox2->grc;
    const bool any = res.M > 0;
    stressLabel->setText(any ? formatg(res.beststress, 4, 2) : QString());
    R2Label1->setText(any ? formatg(res.ax1r2, 4, 2) : QString());
    R2Label2->setText(any ? formatg(res.ax2r2, 4, 2) : QString());
    R2Label3->setText(any ? formatg(res.ax3r2, 4, 2) : QString());
    // Caption and value change together, and this follows the stored solution, not the 2D/3D
    // radios, which may already be set for the next one.
    Label6->setVisible(res.nd == 3);
    R2Label3->setVisible(res.nd == 3);
    updatescale(grc);
    if (any) {
        adddots(grc, res.shepvec1, res.shepvec2, 0xFF000000, false);
        autoscale(grc, true, true);
    }
    PaintBox2->showplot();
}

void TnmdsForm::fillscores() {
    if (res.M == 0)
        return;
    const bool three = res.nd == 3;
    const bool env = dataCombo->currentIndex() == 1;
    // Both tables share the grid and its axis columns; only the row count, the names and the
    // source vectors differ.
    const int rows = env ? res.envN : res.M;
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcolcount(three ? 4 : 3);
    TMSFMXGrid1->setrowcount(rows + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Name"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("Axis 1"));
    TMSFMXGrid1->setcell(2, 0, QStringLiteral("Axis 2"));
    if (three)
        TMSFMXGrid1->setcell(3, 0, QStringLiteral("Axis 3"));
    for (int i = 1; i <= rows; ++i) {
        // The name lists are 0-based while the vectors start at 1. value() gives an empty string
        // when a name is lacking.
        TMSFMXGrid1->setcell(0, i, env ? envnames.value(i - 1) : shown.rownames.value(i - 1));
        TMSFMXGrid1->setcell(1, i, formatg(env ? res.envcorr1[i] : res.vec1[i], 5, 2));
        TMSFMXGrid1->setcell(2, i, formatg(env ? res.envcorr2[i] : res.vec2[i], 5, 2));
        if (three)
            TMSFMXGrid1->setcell(3, i, formatg(env ? res.envcorr3[i] : res.vec3[i], 5, 2));
    }
    TMSFMXGrid1->endupdate();
}

void TnmdsForm::fillvariance() {
    if (res.M == 0)
        return;
    const std::vector<TarrayD> spreads = nmds::groupspreads(res, shown.group1nums, shown.numgroups1);
    size_t longest = 0;
    // Each list has an unused element 0, so its member count is size - 1. An empty list is caught
    // first, because 0 - 1 would wrap to a huge size_t.
    for (const TarrayD& s : spreads)
        longest = std::max(longest, s.empty() ? 0 : s.size() - 1);
    TMSFMXGrid2->beginupdate();
    TMSFMXGrid2->clear();
    TMSFMXGrid2->setfixed(0, 1);
    TMSFMXGrid2->setcolcount(shown.numgroups1);
    TMSFMXGrid2->setrowcount(static_cast<int>(longest) + 1);
    for (int g = 1; g <= shown.numgroups1; ++g) {
        TMSFMXGrid2->setcell(g - 1, 0, shown.group1names.value(g - 1));
        // spreads is indexed by group number, grid columns from 0, so group g goes into column g -
        // 1. Shorter groups leave the rest of their column blank.
        const TarrayD& s = spreads[static_cast<size_t>(g)];
        for (size_t i = 1; i < s.size(); ++i)
            TMSFMXGrid2->setcell(g - 1, static_cast<int>(i), formatg(s[i], 5, 2));
    }
    TMSFMXGrid2->endupdate();
}
