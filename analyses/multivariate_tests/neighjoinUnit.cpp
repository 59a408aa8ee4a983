/*
 * Clusters the rows of a selection by neighbour joining and draws the tree, with optional
 * bootstrap support. execute loads the data and fills the root list, then rerun does the work:
 * distances, joining, bootstrap, plot. The tree stays in root, where the Nexus export finds it.
 * plot_tree walks it recursively, using index to hand out leaf positions and storing each node's x
 * in xpos for its parent, so index must be reset before each drawing.
 */
#include "analyses/multivariate_tests/neighjoinUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/cluster.h"
#include "analyses/multivariate_tests/nexustree.h"
#include "analyses/multivariate_tests/treewindows.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"
#include "graphics/graphtext.h"
#include "numlib/distanceindex.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/dialogs.h"

using namespace njtree;

TneighjoinForm::TneighjoinForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Neighbour joining clustering"), QStringLiteral("neighborjoin.htm")) {
    const Ttreelayout layoutparts = treelayout(this);
    QWidget* body = layoutparts.body;
    QVBoxLayout* panel = layoutparts.panel;
    graphbox = layoutparts.graphbox;
    graphbox->onresize = [this] { FormResize(); };
    corrCombo = addindexcombo(body, panel);
    panel->addWidget(new QLabel(QStringLiteral("Root"), body));
    rootCombo = new QComboBox(body);
    rootCombo->addItem(QStringLiteral("Final branch"));
    panel->addWidget(rootCombo);
    bootEdit = addbootedit(body, panel);
    panel->addStretch(1);
    setpane(body);
    recomputeButton = addbutton(QStringLiteral("Compute"), [this] { rerun(); });
    saveButton = addbutton(QStringLiteral("Save Nexus"), [this] { saveButtonClick(); });
    resize(640, 480);
}

void TneighjoinForm::execute() {
    // The old tree goes first, so a selection that can not be read leaves nothing for the Nexus
    // export.
    freetree(root);
    if (!readtreeselection(data, M, N))
        return;
    rootCombo->clear();
    rootCombo->addItem(QStringLiteral("Final branch"));
    // Row i must land at list position i, because rerun passes the position on as the outgroup
    // row. A row without a name therefore still gets an empty entry.
    for (int i = 1; i <= M; ++i)
        rootCombo->addItem(static_cast<size_t>(i - 1) < data->rownames.size()
                               ? QString::fromStdString(data->rownames[static_cast<size_t>(i - 1)])
                               : QString());
    rootCombo->setCurrentIndex(0);
    rerun();
    if (errflag == 0)
        show();
}

void TneighjoinForm::rerun() {
    if (!data)
        return;
    errflag = 0;
    int32_t boot = 0;
    if (!readinteger(bootEdit->text(), boot))
        return;
    bootn = boot;
    const int distance = corrCombo->currentIndex();
    const std::string refusal = clustertree::njrefusal(M, bootn, distance);
    if (!refusal.empty()) {
        showerror(QString::fromStdString(refusal));
        // The count is reset in the field too, so the next Compute starts without a bootstrap.
        bootn = 0;
        bootEdit->setText(QStringLiteral("0"));
        return;
    }
    graphbox->pane->startplot();
    grcontext* grc = graphbox->pane->grc;
    grc->frame = false;
    grc->axes = false;
    updatescale(grc);
    TarrayDD D;
    Tindexoptions options;
    options.types = data->datatypes;
    options.chooser = mixeddistdialog(this);
    indexdistance(distance, data->arr, D, M, N, errflag, options);
    // Position 0, the final branch, is outside 1..M, so neighjoin then keeps its midpoint root.
    const int outgroup = rootCombo->currentIndex();
    if (errflag == 0 && !neighjoin(root, makeleaves(M, data->rownames, data->rowcolors), D, M, outgroup))
        errflag = 1;
    if (errflag != 0) {
        showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
        return;
    }
    // njboot adds its counts to numrep in this tree, so it has to run before plot_tree reads them.
    // The nodes are new from neighjoin, so counting starts at 0.
    if (bootn > 0) {
        const bool done = njboot(root.get(), data->arr, M, N, outgroup, bootn,
                                 [distance](const TarrayDD& resampled, TarrayDD& d, int& err) {
                                     // Index 0 is unused in both directions, hence the 1 taken off
                                     // each size.
                                     indexdistance(distance, resampled, d, static_cast<int>(resampled.size()) - 1,
                                                   static_cast<int>(resampled[0].size()) - 1, err);
                                 });
        if (!done)
            showerror(QStringLiteral("Ill conditioned replicate, cannot cluster"));
    }
    index = 0;
    plot_tree(root.get(), 0);
    autoscale(grc, false, false);
    // These margins adjust the limits autoscale has just set, so they must follow it. The root
    // lies at y = 0 and the leaf names start at the branch tips; an upper end of 5 becomes 6.
    grc->yscalestart = -0.2;
    grc->xscaleend += 1;
    grc->yscaleend *= 1.2;
    updatescale(grc);
    graphbox->pane->showplot();
    FormResize();
}

// y is the summed branch length from the root down to this node.
void TneighjoinForm::plot_tree(nodetype* node, double y) {
    grcontext* grc = graphbox->pane->grc;
    if (!node->left || !node->right) {
        ++index;
        node->xpos = index;
        addtextrot(grc, 1, 0, node->color, QString::fromStdString(node->name), node->xpos, y);
        return;
    }
    // The child with fewer leaves first (a leaf counts 0 here).
    if (node->left->nodesabove < node->right->nodesabove) {
        plot_tree(node->left.get(), y + node->lbranchlength);
        plot_tree(node->right.get(), y + node->rbranchlength);
    } else {
        // Equal counts also come here, so of two sister leaves the right one gets the smaller x.
        plot_tree(node->right.get(), y + node->rbranchlength);
        plot_tree(node->left.get(), y + node->lbranchlength);
    }
    // Both children must be drawn by now, since their xpos is set in the recursion. A leaf joined
    // to a pair of leaves is drawn first at 1, the pair at 2 and 3 meets at 2.5, and their parent
    // lands at 1.75.
    const double lx = node->left->xpos, rx = node->right->xpos;
    node->xpos = (lx + rx) / 2;
    constexpr TAlphaColor blue = 0xFF0000FF;
    // A bar at the node's y joins the two children, and from its ends one line per child runs the
    // length of that branch.
    addline(grc, 1, blue, TStrokeDash::Solid, lx, y, rx, y, -1);
    addline(grc, 1, blue, TStrokeDash::Solid, lx, y, lx, y + node->lbranchlength, -1);
    addline(grc, 1, blue, TStrokeDash::Solid, rx, y, rx, y + node->rbranchlength, -1);
    if (bootn > 0)
        addtext(grc, 1, 0xFF000000, QString::number(clustertree::support(node->numrep, bootn)), true, node->xpos, y);
}

void TneighjoinForm::FormResize() {
    if (!graphbox->pane->grc)
        return;
    // The picture widens with the number of leaves once the box is too narrow: 100 rows need 9 *
    // 100 + 100 = 1000.
    graphbox->setpicturesize(std::max(graphbox->boxwidth(), 9 * M + 100), graphbox->boxheight());
}

void TneighjoinForm::saveButtonClick() {
    if (!root)
        return;
    savenexus(njnewick(root.get(), nexuslength));
}
