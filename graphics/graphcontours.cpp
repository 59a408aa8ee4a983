/*
 * Draws contour lines by walking the edges of the areas above each level. For one level the matrix
 * becomes a mask with two by two cells per sample; a scan finds cells just below a raised area,
 * and a walker circles from each, recording every crossing it touches as a pair of samples. The
 * crossings become positions only afterwards, by interpolation at the same level. The mask links
 * scan and walk: cells the walker stood on no longer count as starts, so an edge already followed
 * is not traced again.
 */
#include "graphics/graphcontours.h"

#include <cmath>

#include "graphics/graphseries.h"
#include "numlib/geometry.h"

namespace {

// NaN compares unequal to everything, itself included, so the test against MISSING alone would let
// it through.
bool contourmissing(double v) { return v == MISSING || std::isnan(v); }

// The mask of one level, (2 nx + 4) x (2 ny + 4) cells stored by column: 1 above the level, 2 at
// or below it (or outside the grid, or missing), 0 stood on by a walk.
class Tcontourmask {
public:
    Tcontourmask(const TDataMatrix& g, double level) {
        nx = static_cast<int>(g.size());
        ny = nx > 0 ? static_cast<int>(g[0].size()) : 0;
        // The two spare cells on each side let the walker circle samples at the grid's edge and
        // still look one cell further without leaving the array.
        w = 2 * nx + 4;
        h = 2 * ny + 4;
        cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 2);
        for (int q = 0; q < nx; ++q)
            for (int r = 0; r < ny; ++r) {
                const double v = g[static_cast<size_t>(q)][static_cast<size_t>(r)];
                if (v > level && !contourmissing(v)) {
                    // Sample 0 fills cells 2 and 3, sample 1 cells 4 and 5; crossingrecord undoes
                    // this with x / 2 - 1.
                    const int a = 2 * q + 2, b = 2 * r + 2;
                    at(a, b) = at(a + 1, b) = at(a, b + 1) = at(a + 1, b + 1) = 1;
                }
            }
    }
    uint8_t& at(int a, int b) {
        return cells[static_cast<size_t>(a) * static_cast<size_t>(h) + static_cast<size_t>(b)];
    }
    int w = 0, h = 0, nx = 0, ny = 0;

private:
    std::vector<uint8_t> cells;
};

// Indexed by MoveDir. Successive entries are a quarter turn apart, so d + 1 and d + 3 modulo 4
// turn opposite ways.
const int stepx[4] = {-1, 0, 1, 0};
const int stepy[4] = {0, 1, 0, -1};

// Needs a walker cell (x, y) whose neighbour in direction d is above the level: that neighbour
// then belongs to the adjacent sample, which lies inside the grid, so DestHeight can be read
// without a check.
TMoveRecord crossingrecord(const TDataMatrix& g, int nx, int ny, int x, int y, int d, double level) {
    TMoveRecord rec;
    const int q = x / 2 - 1, r = y / 2 - 1;
    const int tq = q + stepx[d], tr = r + stepy[d];
    const bool inside = q >= 0 && q < nx && r >= 0 && r < ny;
    const double here = inside ? g[static_cast<size_t>(q)][static_cast<size_t>(r)] : level;
    if (!inside || contourmissing(here)) {
        rec.Location = TMoveLocation::tmlBorder;
        rec.MoveHeight = level;
    } else {
        rec.Location = TMoveLocation::tmlInner;
        rec.MoveHeight = here;
    }
    rec.MoveDir = static_cast<uint8_t>(d);
    rec.FloatPosX = x / 2.0 - 1;
    rec.FloatPosY = y / 2.0 - 1;
    rec.MovePosX = q;
    rec.MovePosY = r;
    rec.DestPosX = tq;
    rec.DestPosY = tr;
    rec.DestHeight = g[static_cast<size_t>(tq)][static_cast<size_t>(tr)];
    return rec;
}

// Follows the wall on the d + 1 side: each step first turns towards it, then turns back while the
// way is blocked, recording each blocked side. Touching a wall again in the start cell ends the
// walk. If the first look, towards -x, is already blocked, it ends with no ring; in a hole one
// sample wide, the second cell column then provides the start.
void tracering(const TDataMatrix& g, Tcontourmask& mask, TContour& contour, int sx, int sy, double level) {
    int x = sx, y = sy, d = 3;
    bool done = false, pending = true;
    const TMoveRecord start = crossingrecord(g, mask.nx, mask.ny, x, y, 1, level);
    auto isfree = [&](int dir) { return mask.at(x + stepx[dir], y + stepy[dir]) != 1; };
    auto record = [&](int dir) {
        if (x == sx && y == sy) {
            done = true;
            return;
        }
        const TMoveRecord rec = crossingrecord(g, mask.nx, mask.ny, x, y, dir, level);
        // The ring is created only at the first crossing beyond the start cell, so a walk that
        // ends at once leaves no empty ring.
        if (pending) {
            contour.Add(TContourRing());
            contour.Last().Add(start);
            pending = false;
        }
        contour.Last().Add(rec);
    };
    int count = 0;
    do {
        d = (d + 1) % 4;
        count = 0;
        if (!isfree(d)) {
            do {
                record(d);
                ++count;
                d = (d + 3) % 4;
            } while (!isfree(d) && count < 5 && !done);
        }
        if (count <= 4 && !done) {
            x += stepx[d];
            y += stepy[d];
            mask.at(x, y) = 0;
        }
    } while (!done && count != 5);
}

} // namespace

// An inner record has MoveHeight <= level < DestHeight, so the divisor is positive and the ratio
// lies from 0 up to 1. With heights 2 and 6, level 3 and direction 2 from column 4, the result is
// 4.25. A border record gives ratio 0, the walker's own position.
double TMoveRecord::CorrectX(double level) const {
    const double ratio = (level - MoveHeight) / (DestHeight - MoveHeight);
    if (MoveDir == 0)
        return MovePosX - ratio;
    if (MoveDir == 2)
        return MovePosX + ratio;
    return MovePosX;
}

double TMoveRecord::CorrectY(double level) const {
    const double ratio = (level - MoveHeight) / (DestHeight - MoveHeight);
    if (MoveDir == 1)
        return MovePosY + ratio;
    if (MoveDir == 3)
        return MovePosY - ratio;
    return MovePosY;
}

void tracecontour(const TDataMatrix& grid, std::unique_ptr<TContour>& contour, double level) {
    Tcontourmask mask(grid, level);
    if (!contour)
        contour = std::make_unique<TContour>();
    contour->Height = level;
    // A start needs the value 2 and not merely a free cell, because walked cells hold 0.
    for (int a = 0; a < mask.w; ++a)
        for (int b = 1; b < mask.h; ++b)
            if (mask.at(a, b) == 1 && mask.at(a, b - 1) == 2)
                tracering(grid, mask, *contour, a, b - 1, level);
}

void addcontours(grcontext* grc, const TarrayDD& matrix, bool usepolygon, const TarrayD& polyx, const TarrayD& polyy,
                 int nlevels, double x1, double y1, double x2, double y2, double minlevel, double maxlevel,
                 TAlphaColor colour) {
    if (matrix.empty())
        return;
    const int rows = static_cast<int>(matrix.size()) - 1;
    const int cols = static_cast<int>(matrix[0].size()) - 1;
    if (rows <= 1 || cols <= 1)
        return;
    // Prefilled with MISSING, so a row shorter than the first leaves gaps that act as border.
    TDataMatrix g(static_cast<size_t>(cols), std::vector<double>(static_cast<size_t>(rows), MISSING));
    for (int i = 1; i <= rows; ++i) {
        const TarrayD& row = matrix[static_cast<size_t>(i)];
        for (int j = 1; j <= cols && j < static_cast<int>(row.size()); ++j)
            g[static_cast<size_t>(j - 1)][static_cast<size_t>(rows - i)] = row[static_cast<size_t>(j)];
    }
    double lo = minlevel, hi = maxlevel;
    if (minlevel == MISSING) {
        // The levels span the present values: a missing value is no level.
        bool any = false;
        for (const auto& column : g)
            for (double v : column)
                if (!contourmissing(v)) {
                    lo = any ? std::min(lo, v) : v;
                    hi = any ? std::max(hi, v) : v;
                    any = true;
                }
        if (!any)
            return;
    }
    // Dividing by nlevels + 1 keeps the levels off both ends: 0 to 10 with 4 levels gives 2, 4, 6
    // and 8.
    const double step = (hi - lo) / (nlevels + 1);
    double lastX = -2147483647, lastY = -2147483647;
    const double cellw = (x2 - x1) / cols, cellh = (y2 - y1) / rows;
    std::unique_ptr<TContour> contour;
    TarrayD xs(1, 0.0), ys(1, 0.0);
    auto flush = [&]() {
        // Index 0 is a placeholder, so size 3 means two points, the least that makes a line.
        if (xs.size() >= 3)
            addpolyline(grc, xs, ys, 2, colour, TStrokeDash::Solid, false);
        xs.resize(1);
        ys.resize(1);
    };
    for (int k = 1; k <= nlevels; ++k) {
        const double level = lo + k * step;
        tracecontour(g, contour, level);
        for (int ringno = 1; ringno <= contour->NumOf(); ++ringno) {
            const TContourRing& ring = contour->Get(ringno);
            const int n = ring.NumOf();
            xs.resize(1);
            ys.resize(1);
            // The extra round returns to record 1 and closes the line. Both cells along one side
            // of a sample give the same point, which the comparison with lastX and lastY drops.
            for (int m = 1; m <= n + 1; ++m) {
                const TMoveRecord& rec = ring.Get(m <= n ? m : 1);
                // Samples sit at cell centres, hence the 0.5: with x1 = 0 and cells 2 wide, column
                // 0 lies at 1.
                const double X = x1 + (rec.CorrectX(level) + 0.5) * cellw;
                const double Y = y1 + (rec.CorrectY(level) + 0.5) * cellh;
                const bool inside = !usepolygon || insidepolygon(polyx, polyy, X, Y);
                if (rec.Location == TMoveLocation::tmlBorder || !inside) {
                    flush();
                } else if (X != lastX || Y != lastY) {
                    xs.push_back(X);
                    ys.push_back(Y);
                    lastX = X;
                    lastY = Y;
                }
            }
            flush();
        }
        // tracecontour appends, so rings left here would be drawn again at the next level.
        contour->Clear();
    }
}
