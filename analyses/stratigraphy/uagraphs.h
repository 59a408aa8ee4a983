#pragma once
// The graphs of the unitary associations window (graph of cliques, reproducibility graph of the
// UAs, biostratigraphic graph of the taxa, cumulative plot) and the graph of one contradiction's
// details: plain drawing routines that fill a graph from the engine's state and the options of the
// window's controls. No widgets here.
//
// Each routine fills a graph that the caller has just started (created with creategraph, or
// emptied with cleargraph: its settings stay) and leaves it ready to draw: the caller then calls
// updatescale and drawgraph and repaints (TgraphPane::showplot). `created` tells that the graph was
// made for this plot; the circle graphs then switch its axes off. With a graph pane:
//
//     if (uabiographready(ua.st)) {
//         const bool created = pane3->startplot(); // first: it creates the graph
//         uagraphbio(pane3->grc, created, ua.st, colnames, options);
//         pane3->showplot();
//     }
//
// A graph whose "ready" test fails is not to be touched at all: it keeps its last picture.
//
// The circle graphs place vertex r of m at (cos t, sin t), t = 2 pi (r - 1) / m (vertex 1 at
// (1, 0), counter-clockwise), with its label, black, in layer 1 and movable (it takes part in the
// engine's label de-cluttering), at (1.08 cos t - 0.03, 1.08 sin t + 0.03). An arc r -> w is two
// lines in layer 0 meeting at the midpoint, the half at r in the arc's first dash style and the
// half at w in its second; an edge is one solid line. The range is -1.2 ... 1.2 on both axes.

#include <string>
#include <vector>

#include "analyses/stratigraphy/unitary.h"

struct grcontext;

// Options of the graph of cliques (defaults as the window's controls start).
struct Tuacliqgraphoptions {
    bool hard = true;          // "Hard superpositions": black arcs
    bool simple = true;        // "Simple superpositions": blue arcs
    bool contradictory = true; // "Contradictory superpos.": red arcs
    bool cycles = false;       // "Cycles": green arcs within a cycle
    int show = 0;              // "Show cliques": item 0 "All", item k only the arcs at clique k
};

// Options of the reproducibility graph.
struct Tuareprographoptions {
    bool superpositions = true; // "Superpositions": blue arcs
    bool merges = false;        // "Suggested merges": red edges
};

// Options of the biostratigraphic graph.
struct Tuabiographoptions {
    bool names = false;          // "Taxon names": labels are the names, else the numbers
    bool cooccurrences = true;   // "Co-occurrences": blue edges
    bool superpositions = false; // "Superpositions": red arcs
    bool cycles = false;         // "Cn cycles": green arcs within a cycle
    bool s3 = false;             // "S3 cycles": purple S3 cycles
    int show = 0;                // "Show taxa": item 0 "All", item k only the objects at taxon k
};

// When each graph may be drawn: the maximal cliques of the latest run exist (also after a run that
// stopped once it had them); the latest run is complete; the UAs exist.
bool uacliqgraphready(const TuaState& st);
bool uareprographready(const TuaState& st);
bool uabiographready(const TuaState& st);
bool uacumulready(const TuaState& st);

// Graph of cliques: one vertex per maximal clique (labels "1" ... "N"), the arcs of the clique
// relation BGF chosen by the options.
void uagraphcliq(grcontext* grc, bool created, const TuaState& st, const Tuacliqgraphoptions& options);
// Reproducibility graph: one vertex per UA (labels "1" ... "U"), the arcs and merges of Bp.
void uagraphrepro(grcontext* grc, bool created, const TuaState& st, const Tuareprographoptions& options);
// Biostratigraphic graph: one vertex per taxon (label the name, entry t - 1 of names, or the
// number), co-occurrences, superpositions and cycles of BGD.
void uagraphbio(grcontext* grc, bool created, const TuaState& st, const std::vector<std::string>& names,
                const Tuabiographoptions& options);
// Cumulative plot: one blue dot per UA s at (cumulated first appearances, cumulated last
// appearances) up to UA s; axes on, both axes scaled to the points.
void uacumulplot(grcontext* grc, bool created, const TuaState& st);

// Graph of a contradiction between cliques i and j: the taxa of clique i's arcs along the bottom,
// those of clique j along the top (labels the names, entry t - 1 of names, when uselabels is set,
// else the numbers), one blue two-part line per arc (the dotted half at the lower taxon of the
// pair) and, with reproducibilities, the number of sections in red at its middle. Range -0.2 ...
// 1.2 on both axes; axes off when created.
void uagraphcontradiction(grcontext* grc, bool created, const std::vector<arcT>& arcs,
                          const std::vector<std::string>& names, bool uselabels, bool reproducibilities);
