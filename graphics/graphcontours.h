// Contour lines: the edges of the regions above each level of a matrix, traced on a grid sampled
// twice as finely as the data and added to a graph as polylines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/graphmodel.h"
#include "numlib/types.h"

// The working grid, indexed [x][y] from 0: x counts columns from the left, y rows from the bottom.
using TDataMatrix = std::vector<std::vector<double>>;

enum class TMoveLocation : uint8_t { tmlInner, tmlBorder };

// One crossing between a sample at or below the level (the walker's cell) and a neighbouring
// sample above it. MoveDir: 0 towards -x, 1 towards +y, 2 towards +x, 3 towards -y. A record whose
// walker cell lies outside the grid (or on a missing sample) is a border record, MoveHeight being
// the level.
struct TMoveRecord {
    TMoveLocation Location = TMoveLocation::tmlInner;
    uint8_t MoveDir = 0;
    double FloatPosX = 0, FloatPosY = 0;
    int MovePosX = 0, MovePosY = 0;
    int DestPosX = 0, DestPosY = 0;
    double MoveHeight = 0, DestHeight = 0;

    void Assign(const TMoveRecord& source) { *this = source; }
    // The crossing's position in grid units, by linear interpolation between the two samples.
    double CorrectX(double level) const;
    double CorrectY(double level) const;
};

// The crossings of one closed walk, counted from 1.
class TContourRing {
public:
    void Add(const TMoveRecord& record) { fList.push_back(record); }
    const TMoveRecord& Get(int i) const { return fList[static_cast<size_t>(i - 1)]; }
    void Put(int i, const TMoveRecord& record) { fList[static_cast<size_t>(i - 1)].Assign(record); }
    void Assign(const TContourRing& ring) { fList = ring.fList; }
    int NumOf() const { return static_cast<int>(fList.size()); }
    void Clear() { fList.clear(); }

private:
    std::vector<TMoveRecord> fList;
};

// The rings of one level, counted from 1.
class TContour {
public:
    double Height = 0;
    void Add(TContourRing ring) { fList.push_back(std::move(ring)); }
    TContourRing& Get(int i) { return fList[static_cast<size_t>(i - 1)]; }
    void Put(int i, TContourRing ring) { fList[static_cast<size_t>(i - 1)] = std::move(ring); }
    int NumOf() const { return static_cast<int>(fList.size()); }
    void Clear() { fList.clear(); }
    TContourRing& Last() { return fList.back(); }

private:
    std::vector<TContourRing> fList;
};

// Traces every ring of one level: creates the contour when it is null, sets its Height and appends
// one ring per closed walk. Samples equal to the missing value (or not a number) act like the
// border outside the grid.
void tracecontour(const TDataMatrix& grid, std::unique_ptr<TContour>& contour, double level);

// Polylines in layer 2 of the given colour at nlevels levels spaced equally inside minlevel ..
// maxlevel (inside the range of the present values when minlevel is the missing value), for the
// matrix [1..rows][1..cols] whose cells cover x1..x2 by y1..y2 (row 1 at the top, samples at the
// cell centres). With usepolygon, points outside the convex polygon (polyx, polyy from index 1)
// split the lines. A matrix of fewer than 2 rows or columns adds nothing.
void addcontours(grcontext* grc, const TarrayDD& matrix, bool usepolygon, const TarrayD& polyx, const TarrayD& polyy,
                 int nlevels, double x1, double y1, double x2, double y2, double minlevel, double maxlevel,
                 TAlphaColor colour);
