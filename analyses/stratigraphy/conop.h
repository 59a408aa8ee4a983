#pragma once
// Constrained optimization of stratigraphic events: the first and last appearances (FAD, LAD) of
// taxa observed in several sections are ordered into one composite sequence that needs the least
// total adjustment of the observed ranges when it is imposed on every section. The engine holds
// the tables built once per run, places a sequence into each section at least cost (the penalty)
// and searches for the best sequence by simulated annealing. Plain C++: the window reads the
// selection and the run parameters, and shows progress through the hooks of a run.
//
// Input: rows are sections; columns come in pairs, column 2t - 1 the FAD level and column 2t the
// LAD level of taxon t. A level of 0 (or an empty cell) means the event was not observed in that
// section. Event t (t = 1..NSPC) is the FAD of taxon t, event NSPC + t its LAD. A sequence gives
// each event a distinct position 1..TWOSPC (1 the oldest), indexed by event.
//
// Random numbers: UNIF and IRAND draw from the platform generator (numlib/random.h). The order of
// the draws is: START with the first section draws one UNIF per FAD missing in that section, then
// one per missing LAD; the random start draws one UNIF per event. Each NABR draw takes IRAND for
// the position and, when that event can move, IRAND for the new position; each trial that would
// worsen the penalty takes one UNIF for the acceptance test.

#include <functional>
#include <string>

#include "numlib/types.h"

// How a run starts: the order of the first section, or a random order with each FAD below its LAD.
enum class Tconopstart : int { firstsection = 1, random = 2 };

struct Tconopparams {
    int S = 300;       // cooling steps
    int R = 20;        // trials per step
    double T0 = 400;   // initial temperature
    double rho = 0.95; // cooling ratio
    Tconopstart startmode = Tconopstart::firstsection;
};

// What a run reports while it anneals. Every tenth cooling step l: beforetrials(l, T) before the
// trials, aftercooling(best penalty) after the cooling. stop is asked after each step; true ends
// the run there. Each may be empty.
struct Tconophooks {
    std::function<void(int l, double T)> beforetrials;
    std::function<void(double bestpenalty)> aftercooling;
    std::function<bool()> stop;
};

class Tconopengine {
public:
    // The sizes of the tables.
    int NSCT = 0, NSPC = 0, TWOSPC = 0;
    TarrayDD A, B;          // [taxon][section]: observed FAD and LAD level, 0 if not observed
    TarrayII EXIST;         // [taxon][1..2]: 1 if the FAD (1) or LAD (2) is observed in some section
    int NOBS = 0;           // events with EXIST = 1
    TarrayDDD W;            // [type 1..2][taxon][section]: 1 where the event is observed, else 0
    TarrayI NSE;            // [section]: observed events of the section (its rows)
    TarrayDD BLDSCT;        // [row][3s - 2, 3s - 1, 3s]: taxon, type, level of the event in that row of
                            // section s (row 1 the lowest); column 3 NSCT + 1 is the scratch penalty
    TarrayD HOF, LOL;       // [section]: level of the highest FAD row, the lowest LAD row
    TarrayI HOFROW, LOLROW; // [section]: those rows (the top row, row 1 when there is none)
    TarrayII ROWREF;        // [taxon][2s - 1 (FAD), 2s (LAD)]: target row in section s
    TarrayII COEXST;        // [taxon][taxon]: 1 where the taxa are known to have coexisted
    TarrayDD EVENTS;        // [i][column] of the last sequence evaluated, from the top down:
                            // 1 taxon, 2 type, 3 target level, 4 target row, 5 placed row
                            // (in the section placed last), 5 + s placed level in section s
    int LARGE = 77;         // the weight of a contraction
    int COXSTF = 1;         // 1: coexistence is built and enforced
    TarrayI emptysections;  // sections without an observed event: left out of every penalty

    // Results of a run.
    TarrayI BSTPRM;             // best sequence, indexed by event
    double bestpenalty = 0;     // its penalty
    int histnum = 0;            // cooling steps run
    TarrayD Thistory, Phistory; // [1..histnum]: temperature after each step, best penalty so far

    // Checks a selection of rows x cols levels (arr[row][column] from 1, names of the columns from
    // entry 0): an even number of columns, and every taxon with its FAD and its LAD observed in some
    // section. Returns the message that refuses it, or an empty text.
    static std::string checkinput(const TarrayDD& arr, int rows, int cols, const std::vector<std::string>& colnames);

    // Sizes and clears the tables, reads the observations and builds BBSCT, FTGTS, BROREF, the
    // weights, NOBS and BCOXST. The input must have passed checkinput.
    void setup(const TarrayDD& arr, int rows, int cols);
    // The first sequence, annealing, and the EVENTS of the best sequence (after setup).
    void run(const Tconopparams& params, const Tconophooks& hooks);

    // The tables, in this order, once the observations are read.
    void BBSCT();
    void FTGTS();
    void BROREF();
    void BCOXST();

    // The total penalty of a sequence; leaves EVENTS filled for it. Allocates nothing.
    void FNABR(const TarrayI& sequence, double& penalty);
    // EVENTS columns 1 and 2: the events from the top of the sequence down.
    void BVENT(const TarrayI& sequence);
    // BTGT and PLACES for one section.
    void SCTPEN(int section, double& penalty);
    // EVENTS columns 3 and 4 for the section: target level and row of each event.
    void BTGT(int section);
    // Places the events from the top down into the section's rows at least cost (greedy), writes
    // the placed rows (column 5) and levels (column 5 + section).
    void PLACES(int section, double& penalty);
    // The penalty of EVENTS row i placed at level x in the section: the level distance for an
    // extension, LARGE times it for a contraction, nothing for an event not observed there.
    double EPEN(int i, double x, int section) const;
    // The cost of moving the run of events ending at EVENTS row i that are placed at row `row`
    // up to row `rowabove` (during PLACES).
    double DPPEN(int i, int row, int rowabove, int section) const;

    // Index sorts by Shell's method: q[1..n] becomes the order of key[1..n]; q is sized by the
    // caller (at least n + 1). Equal keys need not keep their order.
    static void ASORT(const TarrayD& key, TarrayI& q, int n);
    static void IASORT(const TarrayI& key, TarrayI& q, int n);
    // Copies entries 1..n.
    static void IPUT(const TarrayI& from, TarrayI& to, int n);

    // The first sequence: the order of the given section with its missing FADs at the bottom and
    // its missing LADs at the top in random order, or a random order; then the coexistence repair.
    void START(int section, Tconopstart mode, TarrayI& sequence);
    // Simulated annealing from the current sequence for S cooling steps of R trials.
    void ANNEAL(TarrayI& current, int S, int R, double& bestpenalty, TarrayI& best, double rho, double& T,
                const Tconophooks& hooks);
    // A random neighbour of p: one event moved to a new position on its own side of its partner,
    // the events between shifted by one, respecting coexistence. False when 1000 draws found none.
    bool NABR(const TarrayI& p, TarrayI& q);

    // Uniform in [0, 1) and uniform whole number in 1..n, from the platform generator.
    static double UNIF();
    static int IRAND(int n);

    // Redraws NABR allows before it gives up on a trial.
    static constexpr int maxdraws = 1000;

private:
    // The taxa each taxon coexists with (other than itself), for the coexistence checks.
    TarrayII coexlist;
    // Work arrays of the penalty and the moves: events by position.
    TarrayI byposition;
    TarrayI neighbour;
    // The placement's work: each section's row levels, the penalty of each row, and per EVENTS
    // row its target level and row, the EPEN factors below/at and above the target, and its row.
    TarrayDD rowlevels;
    TarrayD rowpenalty, evtarget, evbelow, evabove;
    TarrayI evtargetrow, evrow;
    double fastEPEN(int i, double x) const;
    // Whether a sequence keeps every coexisting pair's LAD above the other's FAD.
    bool coexistenceholds(const TarrayI& q) const;
    void repaircoexistence(TarrayI& sequence) const;
    void readobservations(const TarrayDD& arr, int cols);
};
