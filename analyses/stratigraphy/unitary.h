#pragma once
// Unitary associations: the method's engine, from samples of several sections to a sequence of
// unitary associations (UAs), numbered from the oldest (UA 1) up. Plain C++: the window supplies
// the data block and the Run-tab options, receives messages, progress texts and counts through
// callbacks, and reads the state (TuaState) once a run ends.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analyses/stratigraphy/uasets.h"
#include "numlib/types.h"

// A sample, horizon, clique or UA.
struct levelT {
    int section = 0;     // number among the selected sections, 1..numsections (0 for UAs)
    int level = 0;       // position in its section, 1 at the top (UAs: path position at creation)
    int orglevel = 0;    // position in BGA, from 0
    int gridrow = 0;     // data row, from 1
    int cardinality = 0; // number of taxa (the clique search sets -1 for a used horizon)
    int ua1 = 0, ua2 = 0;
    int levetag = 0; // samples: the section's number in the data
    setofbyte16 taxa{};
    setofbyte16 origtaxa{};
    std::vector<int> taxlist; // a clique's taxa, between makematrix_h and connexe
    bool notmax = false, deleted = false, cherry = false, island = false, notmerged = false, visited = false;
    std::string levelabel;
};
using levellist = std::vector<levelT>; // item k - 1 is number k

levelT newlevel(int section, int level, int gridrow);

struct markerT {
    std::string abovesample, belowsample, markername;
    int abovelevel = -1, belowlevel = 99999;
};
struct markerlinkT {
    int abovelevel = 0, belowlevel = 0;
};
struct hardsupertaxT {
    std::string abovetaxon, belowtaxon;
};
struct arcT {
    int taxinc1 = 0, taxinc2 = 0, reprod = 0;
};
struct contraT {
    std::string levelabel1, levelabel2;
    int ibelowj = 0, jbelowi = 0, cliq1 = 0, cliq2 = 0;
    double ratio = 0;
};

using TarrayBB = std::vector<std::vector<bool>>;

constexpr int uamaxint = 2147483647;

// Presence of a taxon in a sample: a value above 0 that is not the missing value.
bool uapresent(double v);

// The data and options of one run.
struct TuaInput {
    TarrayDD arr;                      // [row][taxon] from 1
    int numrows = 0, numcolumns = 0;   // samples, taxa
    std::vector<std::string> rownames; // entry i - 1 for row i
    std::vector<std::string> colnames; // entry j - 1 for taxon j
    TarrayI group1nums;                // section number per row from 1; uamaxint = none
    std::vector<std::string> group1names;
    int numgroups = 0;
    std::vector<bool> sectionchecked; // one per section name; missing entries count as ticked
    bool endemic = false;             // "Null endemic taxa"
    bool skipmax = false;             // "Skip max cliques step"
    int32_t mergethreshold = 0;       // "Gk merge threshold:", read by the window before the run
    // Marker-bed table body, entry k for grid row k + 1: "Sample below", "Sample above",
    // "Marker name" (missing cells count as empty).
    std::vector<std::vector<std::string>> markerrows;
    // Hard-superposition table body, entry k for grid row k + 1: "Taxon above", "Taxon below".
    std::vector<std::vector<std::string>> hardrows;
};

// The limits that execute checks, then the layout of the sections; "" when the data are fit.
std::string uacheckinput(const TuaInput& in);

enum class TuaEnd { none, completed, cycle, oneresidual, nosuperpositions, cancelled };
enum class TuaCount { reshor, maxcliq, ua, contra, cycles, virtua };

struct TuaCallbacks {
    std::function<void(const std::string&)> message;         // error dialog
    std::function<void(const std::string&)> status;          // statusLabel
    std::function<void(TuaCount, const std::string&)> count; // the six result labels
    std::function<void()> events;                            // let pending events run
    std::function<bool()> cancelled;                         // the user stopped the run
};

// The engine's state after a run: what the window's tables and graphs read.
struct TuaState {
    levellist BGA, BGB, BGC, BGE, BG1, BGM, BGI;
    std::vector<contraT> contralist;
    std::vector<int> pathmax; // clique numbers, oldest first
    std::optional<std::vector<markerT>> markerlist;
    std::optional<std::vector<markerlinkT>> markerlinklist;
    std::vector<hardsupertaxT> hardsupertaxlist;
    TarrayII BGD, BGDOrig, BGF, BGG, BGH, BGL, Bp, uar2, uaarray;
    TarrayBB revers;
    TarrayI seclist;
    int numsections = 0, numspecies = 0, MMM = 0, bghM = 0, uaM = 0, uaN = 0;
    bool computed = false;
    TuaEnd end = TuaEnd::none;
    // The six counts as shown (empty when their step was not reached).
    std::string reshor, maxcliq, ua, contra, cycles, virtua;
};

class Tunitary {
public:
    TuaState st;
    TuaCallbacks cb;

    // One run of the whole method on the data and options.
    void compute(const TuaInput& in);

    // Steps of the run, public so that tests can drive them one by one.
    void levels(const TuaInput& in);
    void setupmarkers(const TuaInput& in);
    void makemarkerlinklist();
    bool foundabove(int t, int p, bool& cycle);
    bool foundbelow(int t, int p, bool& cycle);
    // Levels entered by the range-through searches so far (their cost, which tests bound).
    long long searchsteps = 0;
    void removeendemic(int n);
    void rangethrough(int n, bool& cycle);
    void local_maximal_horizons(int count);
    void residual_maximal_horizons();
    void hardsuperpositions(const TuaInput& in, int n);
    void makematrix_A_fast(const TuaInput& in, int n);
    void makematrix_A(const TuaInput& in, int n);
    void findfadlad(int t, int section, int& fad, int& lad) const;
    bool superpos_level(int x, int y) const;

    void maximal_cliques(int n);
    void copyBGCtoBGE();
    void compactlist2(levellist& list);
    int makematrix_h(int n);
    // The taxon arcs of a contradiction: every pair (x of clique cliq1, y of cliq2, in increasing
    // order) found superposed either way. Made on demand from the run's BGD and cliques, since
    // holding them for every contradiction can take gigabytes.
    std::vector<arcT> contraarcs(const contraT& k, int n) const;
    int connexe(int n);
    int maximumpath(int n, int32_t threshold);

    void compactlist(levellist& list);
    void continuity(int n);
    int insertedge(int n);
    void residualarcs(int n);
    void correlate();
    void reproducibility();
    void computeBp();
    void reducebiozones(int n);
    void prepareUA(int n);

private:
    std::chrono::steady_clock::time_point lastevents{};
    bool cyclereported = false;
    std::vector<std::vector<double>> weight;          // arc weights of connexe
    std::vector<std::vector<uint64_t>> reach;         // level reachability (marker beds)
    std::vector<std::vector<int>> linksup, linksdown; // marker links per level
    void indexlinks();
    void message(const std::string& s);
    // Marks notmax every level whose taxa another level of the list (of its own section when
    // withinsection is set), not itself marked, contains; the first container found decides.
    void markcontained(levellist& list, bool withinsection);
    void runfrommatrix(const TuaInput& in, int n);
    void setstatus(const std::string& s);
    void setcount(TuaCount which, std::string& field, int value);
    void tick();
    void finish();
    // Marks of the range-through search per level.
    enum : uint8_t { unseen, onpath, searched };
    bool foundsearch(int t, int p, bool& cycle, bool up, std::vector<uint8_t>& marks);
    void comparesections(int i, int j, int topi, int basei, int topj, int basej);
    void finishmatrix(int n);
    void buildreach();
};

// Vertex order of a DAG held as a relation matrix (M[a][b] > 0: a below b, < 0: a above b):
// Kahn's sort taking the smallest free vertex first; 0 for every place when a cycle blocks it.
int vertex_wo_incoming(TarrayII& M, int count);
TarrayI topologicalorder(const TarrayII& M, int count);
// Longest paths (in arcs) from start over the arcs M[k][v] > 0, lengths[k] = -1 when unreached.
void setlengths(int start, int count, const TarrayII& M, const TarrayI& order, TarrayI& lengths);
// The longest path over the arcs M[a][b] > 0 from its lowest vertex; empty when there is no arc.
std::vector<int> longestpath(const TarrayII& M, int count);

// Closures: set gets vertex and every vertex reached (predecessors follow M[r][i] < 0,
// successors M[r][i] > 0; the _rev forms follow M[i][r] > 0 and M[r][i] > 0).
// Vertex sets are bit vectors (bit v of word v / 64), any number of vertices.
using bitvec = std::vector<uint64_t>;
bitvec newbits(int count);
inline bool bittest(const bitvec& b, int v) { return (b[v >> 6] >> (v & 63)) & 1u; }
inline void bitset1(bitvec& b, int v) { b[v >> 6] |= uint64_t(1) << (v & 63); }
void findpredecessors(int vertex, bitvec& set, int count, const TarrayII& M);
void findsuccessors(int vertex, bitvec& set, int count, const TarrayII& M);
void findpredecessors_rev(int vertex, bitvec& set, int count, const TarrayII& M);
void findsuccessors_rev(int vertex, bitvec& set, int count, const TarrayII& M);

// Heap sort of a[1..n] into descending order, every move applied to b, c and d.
void sort4(int n, TarrayI& a, TarrayI& b, TarrayI& c, TarrayI& d);
// Orders the taxon columns 1..uaN of uaarray (rows 1..uaM) with their headers (entry j - 1 for
// column j) by first, then last UA holding the taxon.
void uasort(TarrayII& uaarray, std::vector<std::string>& headers, int uaM, int uaN);
std::string finddict(const std::string& s);
