// The surface windows' scene: a colour-mapped triangle mesh of a height field (surface plot) or of
// a grid of 3D points (parametric surface), its materials and, for the height field, three
// half-transparent grid planes. Plain C++ on the scene model (platform/view3d/scene3d.h).
//
// Mesh layout: a grid of N x K vertices gives (N - 1)(K - 1) quads, 4 vertices and 6 indices each
// (q + 1, q + 2, q + 3, q + 3, q, q + 1 for the quad starting at vertex q), in the order of the
// cells (i, j), j fastest, with face normals. A cell with a missing corner is left out (a hole).
// Texture coordinates are (0, v): v selects a row of the 1 x 360 colour map, 0 its top (blue).
#pragma once

#include <memory>

#include "numlib/records.h"
#include "platform/view3d/scene3d.h"

// The colour of fraction t (0 to 1) in colour scheme 0: blue, cyan, yellow, red (ARGB).
uint32_t color_map(double t);
// The 1 x 360 colour map: row k has color_map(k / 360).
std::shared_ptr<T3dtexture> colormaptexture();

enum class Tsurfacestyle { Colored, Lighted, Coloredlighted };

// The windows' views at their start (azimuth 0): elevation and camera distance.
constexpr double surfaceelevation = 45, surfacedistance = 80;
constexpr double paramsurfaceelevation = 30, paramsurfacedistance = 1.7;
// How far a new surface may reach towards the edges of the view at the start (viewreach, in a
// square view): the scene is drawn smaller (scene.scale) where it would reach further.
constexpr double surfacereach = 0.92;

struct Tsurfacescene {
    T3dscene scene;
    int meshobject = -1;
    int grids[3] = {-1, -1, -1}; // back wall, side wall, floor (height fields only)
    int texturematerial = -1, lightmaterial = -1;
    std::shared_ptr<T3dtexture> BMP;
};

// The objects and materials of a window: the mesh (drawn from both sides) and, with grids, the
// three planes. The mesh starts with the flat colour texture ("Colored").
void buildsurfacescene(Tsurfacescene& s, bool withgrids);

// Height field: row i, column j of arr is the height over grid point (i, j). Cell size 40 / max(N, K);
// heights from Y = 10 (lowest) to -10 (highest); the mesh's scale 40 along the longer side, 19 in
// Y. A zero height range draws the surface flat at mid-height in the middle colour; missing cells
// stay out of the range and leave holes. The scene is fitted to the start view (surfacereach).
void GenerateMesh(const Tmyarray& arr, Tsurfacescene& s);
// Parametric surface: columns 3j - 2 .. 3j of row i are the point (x, y, z) of grid point (i, j)
// (columns after the last full triple ignored); z is drawn upwards, the longest extent is 1, the
// highest points are blue; the scene is fitted to the start view (surfacereach). False (nothing
// changed) with fewer than two full triples.
bool generateMesh(const Tmyarray& arr, Tsurfacescene& s);
inline const char* surfaceshapeerror() { return "Need at least 2 rows and 2 columns"; }
inline const char* paramsurfacetripleerror() { return "Need at least 2 rows and 6 columns"; }

// The mesh's material for a style; "Colored+lighted" lights the colour map.
void setsurfacestyle(Tsurfacescene& s, Tsurfacestyle style);
// Vertical exaggeration: the mesh's Y scale 19 exag, the walls 20 exag high, the floor at 10 exag.
void setexaggeration(Tsurfacescene& s, double exag);
