/*
 * Takes a run of the unitary associations method from the data block to the finished state, and
 * holds the input check and two heap sorts. compute clears the last results, builds the levels and
 * reduces them to residual horizons; runfrommatrix then goes from the superposition matrix to the
 * UAs. Each step works on what earlier steps left in st, so their order is fixed. Every outcome is
 * recorded in st.end, and a cancel travels as a Tuacancel exception from tick up to compute.
 */
#include "analyses/stratigraphy/unitary.h"

#include <unordered_set>

#include "analyses/stratigraphy/uainternal.h"
#include "numlib/types.h"

levelT newlevel(int section, int level, int gridrow) {
    levelT l;
    l.section = section;
    l.level = level;
    l.gridrow = gridrow;
    return l;
}

bool uapresent(double v) { return v > 0 && v != MISSING; }

std::string finddict(const std::string& s) { return s; }

// Returns the first problem found as text. The limits are tested before the rows, so a bad taxon
// count hides a bad section layout.
std::string uacheckinput(const TuaInput& in) {
    const int n = in.numcolumns;
    if (n >= 4096)
        return "Too many taxa (max 4095)";
    if (n <= 1)
        return "Too few taxa (min 2)";
    if (in.numgroups <= 0)
        return "Need one group column (sections)";
    // Every row belongs to a section, and the rows of a section follow one another.
    const int names = static_cast<int>(in.group1names.size());
    // done[g] is set when the run of section g starts. Section numbers 1, 1, 2, 1 fail at row 4,
    // because section 1 comes back after its run has ended.
    std::vector<bool> done(names + 1, false);
    int prev = -1;
    for (int s = 1; s <= in.numrows; ++s) {
        // A row past the end of group1nums gets uamaxint, which the range test below reports as a
        // row without section.
        const int g = s < static_cast<int>(in.group1nums.size()) ? in.group1nums[s] : uamaxint;
        if (g < 1 || g > names)
            return "Row " + (s - 1 < static_cast<int>(in.rownames.size()) ? in.rownames[s - 1] : std::to_string(s)) +
                   " has no section";
        if (g != prev) {
            if (done[g])
                return "Rows of section " + in.group1names[g - 1] + " are not adjacent";
            done[g] = true;
            prev = g;
        }
    }
    return {};
}

void Tunitary::setstatus(const std::string& s) {
    if (cb.status)
        cb.status(s);
    if (cb.events)
        cb.events();
    // Restarts the 100 ms wait of tick, since events were let through just now.
    lastevents = std::chrono::steady_clock::now();
}

void Tunitary::setcount(TuaCount which, std::string& field, int value) {
    field = std::to_string(value);
    if (cb.count)
        cb.count(which, field);
}

// Cancelling is polled on every call, but pending events run at most once per 100 ms, so tight
// loops can call this cheaply.
void Tunitary::tick() {
    if (cb.cancelled && cb.cancelled())
        throw Tuacancel{};
    const auto now = std::chrono::steady_clock::now();
    if (now - lastevents >= std::chrono::milliseconds(100)) {
        lastevents = now;
        if (cb.events)
            cb.events();
    }
}

void Tunitary::message(const std::string& s) {
    if (cb.message)
        cb.message(s);
}

void Tunitary::compute(const TuaInput& in) {
    const int n = in.numcolumns;
    cyclereported = false;
    lastevents = std::chrono::steady_clock::now();

    // Duplicate taxon names are reported; the run goes on.
    std::unordered_set<std::string> seen;
    for (int i = 1; i <= n; ++i) {
        const std::string& name = in.colnames[i - 1];
        if (!seen.insert(name).second)
            message("Taxon " + name + " duplicated");
    }

    // Stays false until runfrommatrix has its UAs, so a run that ends before that leaves no result
    // marked as computed.
    st.computed = false;
    st.end = TuaEnd::none;
    const std::pair<TuaCount, std::string*> counts[] = {
        {TuaCount::reshor, &st.reshor}, {TuaCount::maxcliq, &st.maxcliq}, {TuaCount::ua, &st.ua},
        {TuaCount::contra, &st.contra}, {TuaCount::cycles, &st.cycles},   {TuaCount::virtua, &st.virtua}};
    // The empty text is also sent to the callback, so a count whose step is not reached shows
    // nothing instead of the last run's number.
    for (auto& [which, field] : counts) {
        field->clear();
        if (cb.count)
            cb.count(which, *field);
    }
    setstatus("Setting up data ...");
    for (levellist* l : {&st.BGA, &st.BGB, &st.BGC, &st.BGE, &st.BG1, &st.BGM, &st.BGI})
        l->clear();
    st.contralist.clear();
    st.pathmax.clear();
    // Must be empty before the marker steps: runfrommatrix picks the matrix method by whether this
    // list exists.
    st.markerlinklist.reset();
    linksup.clear();

    try {
        levels(in);
        setupmarkers(in);
        makemarkerlinklist();
        if (in.endemic)
            removeendemic(n);
        // Copied after endemic taxa are removed and before the range-through, so origtaxa keeps
        // the taxa as they stood between the two.
        for (levelT& l : st.BGA)
            l.origtaxa = l.taxa;
        bool cycle = false;
        rangethrough(n, cycle);
        if (cycle) {
            st.end = TuaEnd::cycle;
        } else {
            local_maximal_horizons(static_cast<int>(st.BGA.size()));
            setstatus("Residual horizons ...");
            residual_maximal_horizons();
            setcount(TuaCount::reshor, st.reshor, static_cast<int>(st.BGC.size()));
            // Also covers an empty list. The matrix steps are skipped and computed stays false.
            if (st.BGC.size() <= 1) {
                message("Only one residual horizon - no stratigraphic information");
                st.end = TuaEnd::oneresidual;
            } else {
                runfrommatrix(in, n);
            }
        }
    } catch (const Tuacancel&) {
        st.end = TuaEnd::cancelled;
    }
    setstatus("");
}

void Tunitary::runfrommatrix(const TuaInput& in, int n) {
    if (st.markerlinklist)
        makematrix_A(in, n);
    else
        makematrix_A_fast(in, n);
    setstatus("Maximal cliques ...");
    // When skipped, the residual horizons themselves serve as the cliques of all later steps.
    if (in.skipmax)
        copyBGCtoBGE();
    else
        maximal_cliques(n);
    setcount(TuaCount::maxcliq, st.maxcliq, static_cast<int>(st.BGE.size()));
    setstatus("");
    // Has to run before connexe, which needs the taxon lists filled here.
    setcount(TuaCount::contra, st.contra, makematrix_h(n));
    setcount(TuaCount::cycles, st.cycles, connexe(n));
    // A nonzero result ends the run before any UA exists, so the ua and virtua counts stay empty.
    if (maximumpath(n, in.mergethreshold) != 0) {
        st.end = TuaEnd::nosuperpositions;
        return;
    }
    setstatus("Generating UAs ...");
    continuity(n);
    setcount(TuaCount::virtua, st.virtua, insertedge(n));
    residualarcs(n);
    setcount(TuaCount::ua, st.ua, static_cast<int>(st.BGI.size()));
    correlate();
    reproducibility();
    computeBp();
    reducebiozones(n);
    st.numspecies = n;
    st.computed = true;
    setstatus("Postprocessing ...");
    prepareUA(n);
    st.end = TuaEnd::completed;
}

void sort4(int n, TarrayI& a, TarrayI& b, TarrayI& c, TarrayI& d) {
    // Needed for n = 1 too: ir would drop from 1 to 0 and miss the loop's only exit, which tests
    // for 1.
    if (n < 2)
        return;
    int l = n / 2 + 1, ir = n;
    for (;;) {
        int ta, tb, tc, td;
        // While l > 1 the heap is being built, with the smallest key at the root. After that each
        // round moves the root to place ir, so the smallest keys collect at the end: 5, 9, 7
        // becomes 7, 9, 5 and then 9, 7, 5. Equal keys may change their order.
        if (l > 1) {
            --l;
            ta = a[l], tb = b[l], tc = c[l], td = d[l];
        } else {
            ta = a[ir], tb = b[ir], tc = c[ir], td = d[ir];
            a[ir] = a[1], b[ir] = b[1], c[ir] = c[1], d[ir] = d[1];
            if (--ir == 1) {
                a[1] = ta, b[1] = tb, c[1] = tc, d[1] = td;
                return;
            }
        }
        int i = l, j = l + l;
        while (j <= ir) {
            // Picks the child with the smaller key, so that the smaller one moves up.
            if (j < ir && a[j] > a[j + 1])
                ++j;
            if (ta > a[j]) {
                a[i] = a[j], b[i] = b[j], c[i] = c[j], d[i] = d[j];
                i = j;
                j += j;
            } else {
                break;
            }
        }
        a[i] = ta, b[i] = tb, c[i] = tc, d[i] = td;
    }
}

void uasort(TarrayII& uaarray, std::vector<std::string>& headers, int uaM, int uaN) {
    if (uaN < 2)
        return;
    // Sort keys (first, last UA with an entry above 1) and a permutation of the columns.
    std::vector<int> first(uaN + 1, uamaxint), last(uaN + 1, -1), col(uaN + 1);
    for (int j = 1; j <= uaN; ++j) {
        col[j] = j;
        // A column without an entry above 1 keeps first = uamaxint and therefore sorts to the end.
        for (int i = 1; i <= uaM; ++i)
            if (uaarray[i][j] > 1) {
                if (first[j] == uamaxint)
                    first[j] = i;
                last[j] = i;
            }
    }
    // Columns with keys (1, 3) and (1, 2) swap, as the earlier last UA wins a tie. The <= makes
    // this true for equal keys, so it is not a strict order such as std::sort requires.
    auto before = [&](int a, int b) { return first[a] < first[b] || (first[a] == first[b] && last[a] <= last[b]); };
    int l = uaN / 2 + 1, ir = uaN;
    for (;;) {
        int t;
        if (l > 1) {
            t = col[--l];
        } else {
            // The root holds the column that sorts last; it goes to place ir and the heap shrinks
            // by one.
            t = col[ir];
            col[ir] = col[1];
            if (--ir == 1) {
                col[1] = t;
                break;
            }
        }
        int i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && before(col[j], col[j + 1]))
                ++j;
            if (before(t, col[j])) {
                col[i] = col[j];
                i = j;
                j += j;
            } else {
                break;
            }
        }
        col[i] = t;
    }
    // Move whole columns into the sorted order.
    TarrayII old = uaarray;
    // Both copies are needed because the moves below overwrite columns that are still to be read.
    std::vector<std::string> oldh = headers;
    for (int j = 1; j <= uaN; ++j) {
        // All rows move, row 0 and those above uaM included, though only rows 1..uaM gave the
        // keys. With col[1] = 3, old column 3 becomes column 1.
        for (int i = 0; i < static_cast<int>(uaarray.size()); ++i)
            uaarray[i][j] = old[i][col[j]];
        if (col[j] - 1 < static_cast<int>(oldh.size()) && j - 1 < static_cast<int>(headers.size()))
            headers[j - 1] = oldh[col[j] - 1];
    }
}
