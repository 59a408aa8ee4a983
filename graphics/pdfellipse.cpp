/*
 * Writes an ellipse as PDF operators: graphics state first, then a path of four Bezier curves,
 * then the operator that paints it or clips to it. Both public functions share opening and
 * closing, which have to be called with the same flags so that q and Q pair up. pdfellipse writes
 * page coordinates directly, while pdfrotellipse turns the points in data units and then scales
 * them to the page.
 */
#include "graphics/pdfellipse.h"

#include <cmath>

#include "graphics/graphformat.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"

namespace {

// Distance of a control point from the axis as a share of the semi-axis, which makes one cubic
// curve follow a quarter ellipse closely: 55.18 for a semi-axis of 100.
constexpr double kappa = 0.551784;

// Leaves a trailing space, so that the next number or operator can follow directly.
void pt(std::string& s, double x, double y) {
    appendpdfnum(s, x);
    s += ' ';
    appendpdfnum(s, y);
    s += ' ';
}

// The line up to the start of the path.
void opening(std::string& s, bool stroke, bool fill, bool clip, const std::string& strokecolour,
             const std::string& fillcolour, double linewidth, const std::string& alpha, const std::string& prefix) {
    // A clipping path has to outlast this line, and a Q would undo it. Without q, anything set
    // below stays in force after the line too.
    if (!clip)
        s += "q ";
    if (!prefix.empty()) {
        s += prefix;
        s += ' ';
    }
    // 1 is the initial PDF line width, so leaving it out relies on the surrounding page state not
    // having changed it.
    if (linewidth != 1) {
        appendpdfnum(s, linewidth);
        s += " w ";
    }
    if (stroke) {
        s += strokecolour;
        s += " RG ";
    }
    if (fill) {
        s += fillcolour;
        s += " rg ";
    }
    if (!alpha.empty())
        s += "/GS1 gs ";
}

void closing(std::string& s, bool stroke, bool fill, bool clip) {
    // Clipping takes precedence over stroke and fill: W marks the path as the clip and n ends it
    // unpainted.
    if (clip) {
        s += "W n ";
        return;
    }
    if (fill && stroke)
        s += "B ";
    else if (fill)
        s += "f ";
    else if (stroke)
        s += "S ";
    s += "Q ";
}

// The start point and the twelve curve points of an ellipse about (0, 0), counterclockwise from
// the left end.
void ellipsepoints(double rx, double ry, double (&u)[13], double (&v)[13]) {
    const double kx = kappa * rx, ky = kappa * ry;
    // Index 0 is the start; after it come triples of two control points and an end point. The
    // curves end at indices 3, 6, 9 and 12: (0, ry), (rx, 0), (0, -ry) and back at (-rx, 0).
    const double pu[13] = {-rx, -rx, -kx, 0, kx, rx, rx, rx, kx, 0, -kx, -rx, -rx};
    const double pv[13] = {0, ky, ry, ry, ry, ky, 0, -ky, -ry, -ry, -ry, -ky, 0};
    for (int i = 0; i < 13; ++i) {
        u[i] = pu[i];
        v[i] = pv[i];
    }
}

} // namespace

std::string pdfellipse(bool stroke, bool fill, bool clip, const std::string& strokecolour,
                       const std::string& fillcolour, double cx, double cy, double rx, double ry, double linewidth,
                       const std::string& alpha, const std::string& prefix) {
    std::string s;
    s.reserve(256);
    opening(s, stroke, fill, clip, strokecolour, fillcolour, linewidth, alpha, prefix);
    const double kx = kappa * rx, ky = kappa * ry;
    pt(s, cx - rx, cy);
    s += "m ";
    pt(s, cx - rx, cy + ky);
    pt(s, cx - kx, cy + ry);
    pt(s, cx, cy + ry);
    s += "c ";
    pt(s, cx + kx, cy + ry);
    pt(s, cx + rx, cy + ky);
    pt(s, cx + rx, cy);
    s += "c ";
    pt(s, cx + rx, cy - ky);
    pt(s, cx + kx, cy - ry);
    pt(s, cx, cy - ry);
    s += "c ";
    pt(s, cx - kx, cy - ry);
    pt(s, cx - rx, cy - ky);
    pt(s, cx - rx, cy);
    s += "c ";
    closing(s, stroke, fill, clip);
    return s;
}

std::string pdfrotellipse(const grcontext* grc, bool stroke, bool fill, bool clip, const std::string& strokecolour,
                          double rx, double ry, double angle, double xa, double xb, double ya, double yb,
                          const std::string& fillcolour, double linewidth, const std::string& alpha) {
    std::string s;
    s.reserve(256);
    opening(s, stroke, fill, clip, strokecolour, fillcolour, linewidth, alpha, std::string());
    // The centre goes from data units to page units here, while rx and ry stay in data units until
    // the loop.
    const double E = ((xa + xb) / 2 - grc->xscalestart) * grc->scalex + plotleft(grc);
    const double F = ((ya + yb) / 2 - grc->yscalestart) * grc->scaley + 70 + grc->extrabottom;
    const double theta = -angle * M_PI / 180;
    const double c = std::cos(theta), sn = std::sin(theta);
    double u[13], v[13];
    ellipsepoints(rx, ry, u, v);
    for (int i = 0; i < 13; ++i) {
        // Rotation comes before scaling, so with unequal axis scales the angle holds in data
        // units, not on the page. At 90 degrees the right end (rx, 0) goes to (0, rx), drawn rx *
        // scaley above the centre.
        pt(s, E + (u[i] * c + v[i] * sn) * grc->scalex, F + (-u[i] * sn + v[i] * c) * grc->scaley);
        if (i == 0)
            s += "m ";
        else if (i % 3 == 0)
            s += "c ";
    }
    closing(s, stroke, fill, clip);
    return s;
}
