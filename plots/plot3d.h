// The 3D plot's points and scene: point triples (optionally with a bubble value) from the selected
// block, and the scene of markers, sticks, line segments and the box with its ticks and titles that
// the window shows. Plain C++ on the scene model (platform/view3d/scene3d.h).
//
// Scene coordinates of a data point (x, y, z): X = (x - cx) / R, Y = (cz - z) / R,
// Z = (y - cy) / R, so the data's z is drawn upwards and its y runs into the depth. Tags: marker
// of point i is i (i + 1000000 for an "Oval" sphere), its stick -i, the segment from point i - 1
// to point i 1000000, box edges, ticks and texts 0.
#pragma once

#include <string>
#include <vector>

#include "numlib/records.h"
#include "platform/view3d/scene3d.h"

struct Tplot3dpoints {
    TarrayD vecx, vecy, vecz, vecbub; // 1..num
    TarrayCol colors;                 // 1..num
    TStringList symbols;              // 0..num-1: point i's symbol is symbols[i - 1]
    bool hasbubble = false;
    int num = 0;
    std::string xtitle, ytitle, ztitle;
};

// Reads the points of a block: four columns give (x, y, z, bubble) per row, a multiple of three
// columns one point per complete triple, row by row. Rows or triples with a missing value are
// skipped. False (and nothing read) unless the block has more than one row and such a column count.
bool plot3dpoints(const Tmyarray& arr, Tplot3dpoints& points);
inline const char* plot3dshapeerror() {
    return "Need at least 2 rows, and either a multiple of 3 or exactly 4 columns";
}

// A tick label of the frame: its object in the scene and the number of its tick (its value over
// the axis's step).
struct Tplot3dlabel {
    size_t object = 0;
    long long tick = 0;
};

// The box and scale plotpoints computed, and the frame's texts.
struct Tplot3dbox {
    double R = 1, def_size = 0.04;
    double cx = 0, cy = 0, cz = 0;
    double minx2 = 0, maxx2 = 0, miny2 = 0, maxy2 = 0, minz2 = 0, maxz2 = 0;
    double minw = 0, maxw = 0;
    std::vector<Tplot3dlabel> labels[3]; // of the x, y and z axis, in order
    std::vector<size_t> titles;          // the objects of the x, y and z titles
};

enum class Tplot3dtype { Bubbles, Bubblessticks, Bars };

// The window's view at its start: azimuth, elevation and zoom (camera distance 11 - zoom).
constexpr double plot3dazimuth = -90, plot3delevation = 20, plot3dzoom = 7;
// How far the frame may reach towards the edges of the view at the start (viewreach, in a square
// view): the scene is drawn smaller (scene.scale) where it would reach further.
constexpr double plot3dreach = 0.92;

// Builds the whole scene (replacing what it held) at marker size percent and style type; line
// segments shown when lines. Label texts use the general format with 5 significant digits. The
// tick labels and titles face the viewer: the x labels below the front edge of the floor with the
// x title below them, the y labels right of its right edge with the y title beyond them, the z
// labels left of the near left upright edge with the z title above it. The scene's scale is the
// largest up to 1 at which the box with its labels and titles lies in view at the start
// (plot3dreach); where long labels make it smaller, the texts are drawn larger by as much (up to
// twice) while the scene keeps 60 % of its size and every axis its shown labels (two of them).
void plotpoints(const Tplot3dpoints& points, T3dscene& scene, Tplot3dbox& box, double percent, Tplot3dtype type,
                bool lines);
// The tick labels shown from the camera: on its screen (square), each axis drops every other label
// (then every fourth, ...) while neighbours crowd each other, keeping those at round multiples of
// the step; then a label that still crowds a title or a shown label of an axis with fewer labels
// (taken first) is dropped. The tick marks stay.
void thinplot3dlabels(T3dscene& scene, const Tplot3dbox& box, const T3dcamera& camera);
// The base size of point i at size percent (0.02 to 0.12 for bubbles at 100 %).
double plot3dbasesize(const Tplot3dpoints& points, const Tplot3dbox& box, int i, double percent);
// Marker sizes from the size control; stick thickness (bubble sizes under "Bars", 0.008 otherwise).
void setspheresize(T3dscene& scene, const Tplot3dpoints& points, const Tplot3dbox& box, double percent);
void setsticksize(T3dscene& scene, const Tplot3dpoints& points, const Tplot3dbox& box, double percent,
                  Tplot3dtype type);
// Sticks and markers shown by the style; segments shown when lines.
void setplot3dtype(T3dscene& scene, Tplot3dtype type);
void setplot3dlines(T3dscene& scene, bool lines);
// The tick count of an axis of range `range` at scene scale R: the integer part of 6 range / R, or 1.
int tickmarks(double range, double R);
