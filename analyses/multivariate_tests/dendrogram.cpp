/*
 * Turns clustering trees into lines, polygons and labels in a graph's object list. Both layouts
 * first give the leaves whole-number positions through set_tree_xpos and then walk the tree
 * recursively, with the node levels as the other coordinate. The walks that draw names also record
 * the leaf order in qpermut and rpermut, which the two-way layout needs before it can place the
 * data matrix. Tdendrogram carries the settings in and the measured widths back to the caller.
 */
#include "analyses/multivariate_tests/dendrogram.h"

#include <algorithm>

#include "graphics/graphcanvas.h"
#include "graphics/graphlines.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"
#include "graphics/graphtext.h"
#include "platform/numberformat.h"

namespace clustertree {

namespace {

constexpr TAlphaColor treecolor = 0xFF0000FF, textcolor = 0xFF000000;

// One missing child is enough to count as a leaf, so the recursive walks may use both children of
// any other node.
bool isleaf(const nodetype* node) { return !node->left || !node->right; }
double centre(const nodetype* node) { return (node->leftx + node->rightx) / 2; }

// Draws the bar at the node's level and a line from each end to the child's level. The ends meet
// the children's bars because set_tree_xpos put leftx and rightx at their centres.
void treelines(grcontext* grc, const nodetype* node) {
    addline(grc, 1, treecolor, TStrokeDash::Solid, node->leftx, node->level, node->rightx, node->level, -1);
    addline(grc, 1, treecolor, TStrokeDash::Solid, node->leftx, node->level, node->leftx, node->left->level, -1);
    addline(grc, 1, treecolor, TStrokeDash::Solid, node->rightx, node->level, node->rightx, node->right->level, -1);
}

void plotree(grcontext* grc, const nodetype* node, const Tdendrogram& d) {
    if (isleaf(node))
        return;
    if (d.collapse && node->group == 0 && node->left->group != 0) {
        // The top of a completed constraint group: one triangle down to the leaf level.
        auto o = std::make_unique<grobject>();
        o->tag = 0;
        o->Color = node->color;
        o->fillColor = 0;
        o->style = TStrokeDash::Solid;
        o->otyp = otype::Polygon;
        o->colormapped = false;
        o->transparent = false;
        o->nostroke = false;
        o->force_nofill = false;
        // The apex is the node itself; the base spans its outermost leaves. Returning afterwards
        // keeps the branches inside the triangle undrawn.
        o->pointlistx = {centre(node), find_leftmost(node->left.get()), find_rightmost(node->right.get())};
        o->pointlisty = {node->level, d.leaflevel, d.leaflevel};
        addobject(grc, std::move(o));
        return;
    }
    treelines(grc, node);
    if (d.bootn > 0)
        addtext(grc, 1, textcolor, QString::number(support(node->numrep, d.bootn)), true, centre(node), node->level);
    plotree(grc, node->left.get(), d);
    plotree(grc, node->right.get(), d);
}

// Visits the leaves in the same order as set_tree_xpos, so k, started at 1, equals the leaf's x
// position and qpermut[k] gives its data row.
void plotnames(grcontext* grc, const nodetype* node, Tdendrogram& d, int& k) {
    if (isleaf(node)) {
        addtoplabel(grc, 10, node->color, QString::fromStdString(node->name), k, d.M);
        d.qpermut[static_cast<size_t>(k)] = node->indx;
        ++k;
        return;
    }
    plotnames(grc, node->left.get(), d, k);
    plotnames(grc, node->right.get(), d, k);
}

void plotree_q(grcontext* grc, const nodetype* node) {
    if (isleaf(node))
        return;
    treelines(grc, node);
    plotree_q(grc, node->left.get());
    plotree_q(grc, node->right.get());
}

void plotnames_q(grcontext* grc, const nodetype* node, Tdendrogram& d, int& k) {
    if (isleaf(node)) {
        addtextrot(grc, 2, 0, node->color, QString::fromStdString(node->name), k, d.M + 1);
        d.qpermut[static_cast<size_t>(k)] = node->indx;
        ++k;
        return;
    }
    plotnames_q(grc, node->left.get(), d, k);
    plotnames_q(grc, node->right.get(), d, k);
}

void plotnames_r(grcontext* grc, const nodetype* node, Tdendrogram& d, int& k, const Tcanvas& canvas) {
    if (isleaf(node)) {
        const QString name = QString::fromStdString(node->name);
        // Column leaf k shares its y with the matrix values of that column: with M = 5, leaf 2 is
        // at 17.5.
        addtext(grc, 2, node->color, name, true, d.M + 1, d.M + k + 10.5);
        d.maxrlabelwidth = std::max(d.maxrlabelwidth, canvas.textwidth(name));
        d.rpermut[static_cast<size_t>(k)] = node->indx;
        ++k;
        return;
    }
    plotnames_r(grc, node->left.get(), d, k, canvas);
    plotnames_r(grc, node->right.get(), d, k, canvas);
}

void plotree_r(grcontext* grc, const nodetype* node, const Tdendrogram& d, double x0) {
    if (isleaf(node))
        return;
    // Level M lands at x0 + M and level 0 at x0 + 2M, so the sideways tree fills M units to the
    // right of the labels.
    const double x = x0 + 2.0 * d.M - node->level;
    addline(grc, 1, treecolor, TStrokeDash::Solid, x, d.M + node->leftx + 10, x, d.M + node->rightx + 10, -1);
    for (const nodetype* child : {node->left.get(), node->right.get()}) {
        const double y = d.M + centre(child) + 10;
        addline(grc, 1, treecolor, TStrokeDash::Solid, x, y, x0 + 2.0 * d.M - child->level, y, -1);
    }
    plotree_r(grc, node->left.get(), d, x0);
    plotree_r(grc, node->right.get(), d, x0);
}

void minmax_xpos(const nodetype* node, double& lo, double& hi) {
    lo = std::min(lo, node->level);
    hi = std::max(hi, node->level);
    if (!isleaf(node)) {
        minmax_xpos(node->left.get(), lo, hi);
        minmax_xpos(node->right.get(), lo, hi);
    }
}

// Overwrites the levels in the nodes, so the tree no longer holds its former heights afterwards.
void scale_xpos(nodetype* node, double offset, double factor, bool scale) {
    node->level = scale ? (node->level - offset) * factor : node->level - offset;
    if (!isleaf(node)) {
        scale_xpos(node->left.get(), offset, factor, scale);
        scale_xpos(node->right.get(), offset, factor, scale);
    }
}

// Both trees of two-way mode span levels 0..M.
void rescale(nodetype* root, int M) {
    double lo = 2147483647, hi = -2147483647;
    minmax_xpos(root, lo, hi);
    // Levels 0.2 to 1.0 with M = 8 give a factor of 10, so 0.6 becomes 4. If all levels are equal
    // the quotient is not finite, and scale is false so that it goes unused.
    scale_xpos(root, lo, M / (hi - lo), hi != lo);
}

// Uses the graph's own font so that measured widths match the drawn text. holder owns the canvas;
// the returned pointer ends with it.
Tcanvas* measuringcanvas(grcontext* grc, std::unique_ptr<Tcanvas>& holder) {
    holder = std::make_unique<Tcanvas>(*grc->bitmap);
    holder->setfont(grc->font, grc->fontsize);
    return holder.get();
}

} // namespace

// Children come first because a parent needs their centres. For leaves a, b, c joined as ((a, b),
// c), the inner node gets 1 and 2, and the root gets 1.5 and 3.
void set_tree_xpos(nodetype* node, int& counter) {
    if (isleaf(node)) {
        node->leftx = counter;
        node->rightx = counter;
        ++counter;
        return;
    }
    set_tree_xpos(node->left.get(), counter);
    set_tree_xpos(node->right.get(), counter);
    node->leftx = centre(node->left.get());
    node->rightx = centre(node->right.get());
}

// Goes down to a leaf because an internal node's leftx is a child's centre, not the edge of the
// clade.
double find_leftmost(const nodetype* node) {
    while (!isleaf(node))
        node = node->left.get();
    return node->leftx;
}

double find_rightmost(const nodetype* node) {
    while (!isleaf(node))
        node = node->right.get();
    return node->rightx;
}

void plotpage(grcontext* grc, nodetype* root, Tdendrogram& d) {
    d.qpermut.assign(static_cast<size_t>(d.M + 1), 0);
    int counter = 1;
    set_tree_xpos(root, counter);
    grc->grobjects.clear();
    plotree(grc, root, d);
    autoscale(grc, true, true);
    // Replaces the automatic limits: one unit of margin on either side of leaves 1..M, and the y
    // axis ending exactly at the leaves.
    grc->xscalestart = 0;
    grc->xscaleend = d.M + 1;
    grc->yscaleend = d.leaflevel;
    updatescale(grc);
    int k = 1;
    plotnames(grc, root, d, k);
}

void plotpagetwoway(grcontext* grc, nodetype* root, nodetype* root2, const TarrayDD& data, Tdendrogram& d) {
    d.qpermut.assign(static_cast<size_t>(d.M + 1), 0);
    d.rpermut.assign(static_cast<size_t>(d.N + 1), 0);
    int counter = 1;
    set_tree_xpos(root, counter);
    counter = 1;
    set_tree_xpos(root2, counter);
    rescale(root, d.M);
    rescale(root2, d.M);
    grc->grobjects.clear();
    plotree_q(grc, root);
    d.maxrlabelwidth = 0;
    int k = 1;
    plotnames_q(grc, root, d, k);
    autoscale(grc, false, false);
    std::unique_ptr<Tcanvas> holder;
    const Tcanvas* canvas = measuringcanvas(grc, holder);
    k = 1;
    plotnames_r(grc, root2, d, k, *canvas);
    autoscale(grc, false, false);
    // Converts the widest label from pixels to graph units: 60 pixels at a scalex of 20 give 3 + 1
    // = 4. This needs the scale just computed and the widths collected by plotnames_r.
    const double x0 = (grc->scalex != 0 ? d.maxrlabelwidth / grc->scalex : 0) + 1;
    plotree_r(grc, root2, d, x0);
    // The matrix values in tree order; a missing cell stays empty.
    double widest = 0;
    for (int r = 1; r <= d.M; ++r)
        for (int j = 1; j <= d.N; ++j) {
            // Picture position to data position: r and j count leaves in tree order, and the two
            // permutations return the original row and column.
            const double v = data[static_cast<size_t>(d.qpermut[static_cast<size_t>(r)])]
                                 [static_cast<size_t>(d.rpermut[static_cast<size_t>(j)])];
            if (v == MISSING)
                continue;
            const QString text = formatg(v, 4, 2);
            addtext(grc, 2, textcolor, text, true, r - 0.2, d.M + j + 10.5);
            widest = std::max(widest, canvas->textwidth(text));
        }
    // canvas points into holder, so no text can be measured after this.
    holder.reset();
    // Pixels for M values side by side with 4 spare each: a widest text of 30 and M = 10 give 340.
    // FormResize sizes the picture from it.
    d.matrixwidth = (widest + 4) * d.M;
    autoscale(grc, false, false);
    grc->xscaleend += 1;
    grc->yscalestart = -1;
    updatescale(grc);
}

} // namespace clustertree
