// Fisher's exact test of independence for an r x c table of counts by the network algorithm of
// Mehta and Patel: the p value is the total probability of all tables with the observed row and
// column totals whose probability does not exceed that of the observed table (within a relative
// tolerance of 3.45254e-7).
//
// The network: one stage per column of the larger dimension (processed from the largest total
// down), one node per multiset of the remaining totals of the smaller dimension, a path from the
// root to the end per table. Each node keeps the distinct values of its past paths (the sum of
// -ln x! over the cells filled so far) with their frequencies. A daughter whose longest remaining
// path keeps every completion at most as probable as the observed table adds the probability of
// all its completions at once; one whose shortest remaining path makes every completion more
// probable is dropped; the others go to the next stage.
//
// Failures never throw: they set exact_err and errmsg and leave no p value. The run gives up when
// *seconds (counted by a timer elsewhere) passes 60 or the cancel probe answers true; both are
// read at every new node, from the task's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>

#include "numlib/types.h"

class Tfexact {
public:
    // The counter of whole seconds since the run started (null: no time-out), and the probe of
    // the task's cancel flag (empty: never cancelled).
    const std::atomic<int32_t>* seconds = nullptr;
    std::function<bool()> cancel;

    bool exact_err = false;
    bool cancelled = false; // the run ended because the cancel probe answered true
    std::string errmsg;
    // Stack position of the partial paths of the stage being filled.
    int32_t f5xact_itp = 0;

    // The entry. table[1..nrow][1..ncol]; ldtabl the leading dimension the caller declares.
    // expect, percnt and emin select the published chi-square shortcut for paths that are all
    // well inside; the shortcut is never taken here (every run is exact). prt receives the
    // probability of the observed table, pre the p value; both are left alone on failure.
    void fexact(int32_t nrow, int32_t ncol, const TarrayII& table, int32_t ldtabl, double expect, double percnt,
                double emin, double& prt, double& pre);

    static constexpr int32_t ldkey = 100000;
    static constexpr int32_t ldstp = 30 * ldkey;
    static constexpr double tolerance = 3.45254e-7;
    // The largest total taken (small tables are otherwise taken with any total).
    static constexpr int64_t maxtotal = 10000000;

private:
    template <typename T> using Twork = std::unique_ptr<T[]>;

    void fail(const char* message);
    bool timedout();
    void f2xact(int32_t nrow, int32_t ncol, const TarrayII& table, int32_t ldtabl, double expect, double percnt,
                double emin, double& prt, double& pre, double* fact, int32_t* ico, int32_t* iro, int32_t* kyy,
                int32_t* idif, int32_t* irn, int32_t* key, int32_t ldkey_, int32_t* ipoin, double* stp, int32_t ldstp_,
                int32_t* ifrq, double* dlp, double* dsp, double* tm, int32_t* key2, int32_t* iwk, double* rwk);
    // Shortest and longest remaining path of a node: bounds from below of the least and from
    // above of the largest sum of -ln x! over the completions of the remaining table.
    double f3xact(int32_t nro, const int32_t* irow, int32_t nco, const int32_t* icol, int32_t* iwk) const;
    double f4xact(int32_t nro, const int32_t* irow, int32_t nco, const int32_t* icol, int32_t* iwk) const;
    double relaxedpath(bool longest, int32_t nro, const int32_t* irow, int32_t nco, const int32_t* icol) const;
    // Stores a past path value with its frequency at a node of the stage being filled; merges it
    // with an equal value (within the tolerance). False (exact_err set) when the stack is full.
    bool f5xact(double pastp, int64_t ifreq, int32_t node, int32_t half);
    // The slot of a key in the table of a half: the existing one, or a new one (then isnew is set);
    // -1 (exact_err set) when the table is full.
    int32_t f6xact(int32_t kval, int32_t half, bool& isnew);
    // The next daughter of a node: the next split x[1..n] of the column total over the rows with
    // remaining totals irn (largest parts first); first starts the enumeration. False at the end.
    static bool f7xact(int32_t n, const int32_t* irn, int32_t total, int32_t* x, int32_t* rem, bool first);
    // The remaining totals irn - x in ascending order into out.
    static void f8xact(int32_t n, const int32_t* irn, const int32_t* x, int32_t* out);
    // Sum of ln x! over x[1..n].
    double f9xact(int32_t n, const int32_t* x) const;
    // The largest sum of -ln y! over splits y of total into parts of at most caps[1..n] each
    // (caps ascending): as even as the caps allow.
    double f10act(int32_t total, int32_t n, const int32_t* caps) const;
    // The least sum of -ln y! over the same splits: the largest caps filled first.
    double f11act(int32_t total, int32_t n, const int32_t* caps) const;
    // Sorts a[1..n] ascending (quicksort with an explicit stack of 10 pending parts).
    bool isort(int32_t n, int32_t* a);

    double lfact(int32_t i) const { return factp[i + 1]; }

    // The run's arrays (owned by fexact for the run).
    const double* factp = nullptr;
    int32_t* keyp = nullptr;
    int32_t* ipoinp = nullptr;
    double* stpp = nullptr;
    int32_t* ifrqp = nullptr;
    int32_t* key2p = nullptr;
    int32_t nslots[2] = {0, 0};
};
