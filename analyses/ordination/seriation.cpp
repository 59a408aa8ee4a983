/*
 * Orders a presence matrix by repeated sorting on mean positions, measures how unbroken its runs
 * of presences are, and writes the ordered matrix as SVG. seriate copies the input, lets
 * aniteration order it together with the names, and takes the criterion; in constrained mode it
 * then shuffles and reorders the same working matrix 30 times for comparison. Rows and columns are
 * moved by an order vector from serorder, whose entry i is the old index of what goes to place i.
 * Matrices and order vectors count from 1, name lists from 0.
 */
#include "analyses/ordination/seriation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace seriation {

namespace {

// The order of the keys k[1..n] by heapsort2 (equal keys where that heap sort leaves them).
void serorder(int n, TarrayD& keys, TarrayD& order) {
    order.assign(static_cast<size_t>(n) + 1, 0.0);
    // Starting from the identity, the order that heapsort2 rearranges along with the keys ends up
    // holding old indices.
    for (int i = 1; i <= n; ++i)
        order[i] = i;
    heapsort2(n, keys, order);
}

// Order 3, 1, 2 turns a, b, c into c, a, b. The order must be a permutation of 1..n, since each
// source entry is emptied by the move; entries beyond n stay where they are.
template <class T> void serpermute(std::vector<T>& list, const TarrayD& order, int n) {
    std::vector<T> moved(list.size());
    for (int i = 1; i <= n; ++i)
        moved[static_cast<size_t>(i - 1)] = std::move(list[static_cast<size_t>(order[i]) - 1]);
    for (int i = 1; i <= n; ++i)
        list[static_cast<size_t>(i - 1)] = std::move(moved[static_cast<size_t>(i - 1)]);
}

// The rows in the given order; true when a cell changed.
bool serrows(TarrayDD& data, const TarrayD& order, int M) {
    // Compared before the moves below empty the rows. Exchanging two identical rows is no change,
    // so such ties cannot prolong the passes.
    bool changed = false;
    for (int i = 1; i <= M && !changed; ++i) {
        const int from = static_cast<int>(order[i]);
        changed = from != i && data[from] != data[i];
    }
    TarrayDD moved(static_cast<size_t>(M) + 1);
    for (int i = 1; i <= M; ++i)
        moved[i] = std::move(data[static_cast<size_t>(order[i])]);
    for (int i = 1; i <= M; ++i)
        data[i] = std::move(moved[i]);
    return changed;
}

// The columns in the given order; true when a cell changed.
bool sercolumns(TarrayDD& data, const TarrayD& order, int M, int N, TarrayD& row) {
    bool changed = false;
    for (int i = 1; i <= M; ++i) {
        TarrayD& d = data[i];
        // The reordered row is built completely in the buffer, because d is still being read; the
        // buffer needs N + 1 places.
        for (int j = 1; j <= N; ++j)
            row[j] = d[static_cast<size_t>(order[j])];
        // The comparison stops at the first difference found, but the copying must go on for the
        // remaining rows.
        for (int j = 1; j <= N && !changed; ++j)
            changed = row[j] != d[j];
        std::copy(row.begin() + 1, row.begin() + N + 1, d.begin() + 1);
    }
    return changed;
}

} // namespace

// The column means are taken over the row order just made, so rows must be sorted first within a
// pass. level is not reset here: the caller has to pass it in as 0 to get the full 50 passes.
void aniteration(Tseriationdata& s, bool constrained, bool follow) {
    const int M = s.M, N = s.N;
    TarrayD keys(static_cast<size_t>(std::max(M, N)) + 1, 0.0), order, row(static_cast<size_t>(N) + 1, 0.0);
    // Row keys depend on a row's cells only: they are formed again only after the columns moved.
    TarrayD rowkeys(static_cast<size_t>(M) + 1, 0.0);
    bool rowkeysvalid = false;
    for (;;) {
        if (!rowkeysvalid) {
            for (int i = 1; i <= M; ++i) {
                const TarrayD& d = s.data[i];
                double sum = 0;
                int count = 0;
                for (int j = 1; j <= N; ++j)
                    if (d[j] > 0) {
                        sum += j;
                        ++count;
                    }
                // Presences in columns 2, 3 and 7 give 12 / 3 = 4. The 1e10 lies above every
                // possible column number, so rows without presences sort together, apart from the
                // others.
                rowkeys[i] = count > 0 ? sum / count : 1e10;
            }
            rowkeysvalid = true;
        }
        // The sort works on a copy, because rowkeys must still match the old row order when it is
        // read through order below.
        keys.assign(rowkeys.begin(), rowkeys.end());
        serorder(M, keys, order);
        // The keys travel with their rows.
        for (int i = 1; i <= M; ++i)
            keys[i] = rowkeys[static_cast<size_t>(order[i])];
        rowkeys.swap(keys);
        bool changed = serrows(s.data, order, M);
        // Names move even if no cell changed, since identical rows with different names may have
        // traded places.
        if (follow)
            serpermute(s.slistr, order, M);
        if (!constrained) {
            keys.assign(static_cast<size_t>(N) + 1, 0.0);
            TarrayD counts(static_cast<size_t>(N) + 1, 0.0);
            for (int i = 1; i <= M; ++i) {
                const TarrayD& d = s.data[i];
                for (int j = 1; j <= N; ++j)
                    if (d[j] > 0) {
                        keys[j] += i;
                        counts[j] += 1;
                    }
            }
            for (int j = 1; j <= N; ++j)
                keys[j] = counts[j] > 0 ? keys[j] / counts[j] : 1e10;
            serorder(N, keys, order);
            if (sercolumns(s.data, order, M, N, row))
                changed = true;
            if (follow)
                serpermute(s.slistc, order, N);
            // Moved columns alter the mean column numbers of the rows. In constrained mode the
            // columns stay, so the keys of the first pass serve all later ones.
            rowkeysvalid = false;
        }
        ++s.level;
        if (s.level > 49 || !changed)
            return;
    }
}

double criterion(const TarrayDD& data, int M, int N) {
    double gaps = 0, ranges = 0;
    for (int i = 1; i <= M; ++i) {
        const TarrayD& d = data[i];
        int first = 0, last = 0, count = 0;
        for (int j = 1; j <= N; ++j)
            if (d[j] > 0) {
                if (first == 0)
                    first = j;
                last = j;
                ++count;
            }
        // A row without presences has no range and adds to neither sum.
        if (first == 0)
            continue;
        // Presences in columns 2, 3 and 5 span a range of 4 with 1 gap; that row alone would score
        // 1 - 1 / 4 = 0.75.
        const int range = last - first + 1;
        gaps += range - count;
        ranges += range;
    }
    return ranges == 0 ? 0.0 : 1 - gaps / ranges;
}

// Swapping within a row keeps its number of presences. N must be at least 2: with a single column
// the draw could not give two different numbers and would not end.
void randomdata(TarrayDD& data, int M, int N) {
    Tplatformdraws draws;
    for (int i = 1; i <= M; ++i) {
        TarrayD& d = data[i];
        for (int k = 1; k <= N; ++k) {
            int a, b;
            do {
                a = draws.randomint(N) + 1;
                b = draws.randomint(N) + 1;
            } while (a == b);
            std::swap(d[a], d[b]);
        }
    }
}

Tseriationresult seriate(const TarrayDD& arr, int M, int N, const TStringList& rownames, const TStringList& colnames,
                         bool constrained) {
    Tseriationdata s;
    s.M = M;
    s.N = N;
    s.data = arr;
    s.slistr = rownames;
    s.slistc = colnames;
    // The lists are brought to exactly one name per row and column, as the matrix has.
    s.slistr.resize(static_cast<size_t>(M));
    s.slistc.resize(static_cast<size_t>(N));
    aniteration(s, constrained, true);
    Tseriationresult r;
    r.M = M;
    r.N = N;
    r.constrained = constrained;
    r.serdata.assign(static_cast<size_t>(M) + 1, TarrayI(static_cast<size_t>(N) + 1, 0));
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            r.serdata[i][j] = static_cast<int32_t>(std::trunc(s.data[i][j]));
    r.rownames = std::move(s.slistr);
    r.colnames = std::move(s.slistc);
    r.dcrit = criterion(s.data, M, N);
    if (constrained) {
        TarrayD crit(NUMRANDOM + 1, 0.0);
        for (int a = 1; a <= NUMRANDOM; ++a) {
            // Without this reset, a run that reached 50 passes would let the next one make only a
            // single pass.
            s.level = 0;
            // Each shuffle continues from the previous matrix, whose rows still hold the input's
            // cells, as they were only reordered and swapped within themselves. Names are not
            // followed, since they have already been moved into the result.
            randomdata(s.data, M, N);
            aniteration(s, true, false);
            crit[a] = criterion(s.data, M, N);
        }
        r.mean = vecmean(crit);
        r.sd = vecstd(crit);
        // Mean 0.5, sd 0.1 and dcrit 0.8 give z = -3, negative because the data are less broken
        // than the random average. The sign is dropped for p, here about 0.0027; sd = 0 leads to p
        // = 1.
        r.z = r.sd == 0 ? 0.0 : (r.mean - r.dcrit) / r.sd;
        r.p = erfcc(std::abs(r.z) / std::sqrt(2.0));
    }
    return r;
}

namespace {

// Going character by character, it does not escape the & of an entity it has just written. Quotes
// can stay, because the labels are written as element text, not inside attributes.
std::string serescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace

std::string svg(const Tseriationresult& r) {
    const int R = r.M + 1, C = r.N + 1;
    const auto num = [](long v) { return std::to_string(v); };
    std::string s;
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "viewBox=\"0 0 " +
         num(20L * C + 200) + " " + num(20L * R + 80) + "\" width=\"100%\" height=\"100%\">\n";
    for (int i = 1; i <= C - 1; ++i) {
        const std::string x = num(20L * i + 200);
        s += "<line x1=\"" + x + "\" y1=\"100\" x2=\"" + x + "\" y2=\"" + num(20L * R + 80) +
             "\" stroke-width=\"1\" stroke=\"black\" />\n";
        // Turned to read downwards, the heading ends at y = 96, just above the start of its line
        // at 100.
        s += "<text transform=\"translate(" + num(20L * i + 197) +
             ",96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" text-anchor=\"end\">" +
             serescape(r.colnames[static_cast<size_t>(i - 1)]) + "</text>\n";
    }
    for (int i = 1; i <= R - 1; ++i) {
        const std::string y = num(20L * i + 90);
        s += "<line x1=\"210\" y1=\"" + y + "\" x2=\"" + num(20L * C + 190) + "\" y2=\"" + y +
             "\" stroke-width=\"1\" stroke=\"black\" />\n";
        s += "<text x=\"200\" y=\"" + num(20L * i + 95) +
             "\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" text-anchor=\"end\">" +
             serescape(r.rownames[static_cast<size_t>(i - 1)]) + "</text>\n";
        // Squares are drawn after the lines they cover, centred on the crossing: for i = j = 1 the
        // square runs from (212, 102) to (228, 118) around (220, 110).
        for (int j = 1; j <= C - 1; ++j)
            if (r.serdata[i][j] > 0)
                s += "<rect x=\"" + num(20L * j + 192) + "\" y=\"" + num(20L * i + 82) +
                     "\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />\n";
    }
    s += "</svg>\n";
    return s;
}

} // namespace seriation
