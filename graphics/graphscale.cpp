/*
 * Fits a graph's data to its plot area: object extents become a scale range, and range, margins
 * and bitmap size become pixels per unit. All of this state lives in the grcontext, where
 * pointpixel reads it to place data points. The order matters: the range must be set first, then
 * the margins, then the scale, which is why autoscale ends in updatescale. Clipping stands apart
 * and works only on the numbers passed to it.
 */
#include "graphics/graphscale.h"

#include <cmath>

#include "graphics/graphaxes.h"
#include "graphics/graphellipses.h"
#include "graphics/graphmodel.h"

namespace {

void setmargins(grcontext* grc, const Tplotmargins& m) {
    grc->extraleft = m.left;
    grc->extraright = m.right;
    grc->extrabottom = m.bottom;
    grc->extratop = m.top;
    grc->extralegend = m.legend;
}

// The margins must already be stored, because plotwidth and plotheight subtract them.
void setscales(grcontext* grc) {
    // Without a bitmap the size counts as 0, less 60 pixels on either side; the next test raises
    // that to 1, so the scale stays positive.
    double w = grc->bitmap ? plotwidth(grc, grc->bitmap->width()) : -120;
    if (w <= 0)
        w = 1;
    double h = grc->bitmap ? plotheight(grc, grc->bitmap->height()) : -140;
    if (h <= 0)
        h = 1;
    grc->height = h;
    grc->width = w;
    // A range without extent keeps the previous scalex, which avoids a division by zero.
    if (grc->xscaleend != grc->xscalestart)
        grc->scalex = w / (grc->xscaleend - grc->xscalestart);
    if (grc->yscaleend != grc->yscalestart)
        grc->scaley = h / (grc->yscaleend - grc->yscalestart);
}

} // namespace

void updatescale(grcontext* grc) {
    setmargins(grc, plotmargins(grc));
    setscales(grc);
    showprefformrange(grc);
}

void fitplotarea(grcontext* grc) {
    const Tplotmargins m = plotmargins(grc);
    // With equal margins nothing is recomputed, even if the bitmap size or the range has changed
    // since; such a change needs updatescale.
    if (m.left == grc->extraleft && m.right == grc->extraright && m.bottom == grc->extrabottom &&
        m.top == grc->extratop && m.legend == grc->extralegend)
        return;
    setmargins(grc, m);
    setscales(grc);
}

void mantexp(double value, double& p, int& e) {
    p = value;
    e = 0;
    // An infinite value would never drop below 10; it (and NaN) is returned as it is.
    if (!std::isfinite(value))
        return;
    // Each step moves one power of ten from p to e: 1234 ends as p = 1.234, e = 3.
    while (std::fabs(p) >= 10) {
        p = p * 0.1;
        e = e + 1;
    }
    // Zero would never reach 1 by multiplication, so it is left at p = 0, e = 0.
    if (p != 0)
        while (std::fabs(p) < 1) {
            p = p * 10;
            e = e - 1;
        }
}

// x and y are overwritten along the way, so after a false result they may already hold log units
// or pixels.
bool pointpixel(const grcontext* grc, double& x, double& y, bool uselog) {
    // Must come before the range test: comparisons with NaN are false, so outofrange would count
    // it as inside.
    if (!allfinite({x, y}))
        return false;
    if (uselog)
        logpoint(grc, x, y);
    if (outofrange(grc, x, y))
        return false;
    topixel(grc, x, y);
    return allfinite({x, y});
}

namespace {

// The shift (e - p1)(q2 - q1)/(p2 - p1) of an edge crossing. Where it overflows although the shift
// itself is finite (ends near the largest double), it is taken in extended precision instead.
double crossing(double e, double p1, double p2, double q1, double q2) {
    const double d = (e - p1) * (q2 - q1) / (p2 - p1);
    if (std::isfinite(d))
        return d;
    using L = long double;
    return static_cast<double>((L(e) - L(p1)) * (L(q2) - L(q1)) / (L(p2) - L(p1)));
}

} // namespace

void clipline(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin, double ymax) {
    const Tclipbounds b{ymax, ymin, xmax, xmin};
    uint8_t c1 = cliplinecode(b, x1, y1);
    uint8_t c2 = cliplinecode(b, x2, y2);
    for (;;) {
        // Either both ends are inside, or both lie beyond one same side and nothing is visible.
        // The second case is not reported, and the ends stay outside the rectangle.
        if ((c1 == 0 && c2 == 0) || (c1 & c2) != 0)
            return;
        const bool first = c1 != 0;
        const uint8_t c = first ? c1 : c2;
        double x, y;
        // The other end is not beyond this edge, so the divisor in crossing is not zero. For x
        // limits 2 and 8, the segment (0,0)-(10,10) first gets the start (2,2), then the end
        // (8,8).
        if (c & 4) {
            x = x1 + crossing(ymin, y1, y2, x1, x2);
            y = ymin;
        } else if (c & 2) {
            x = xmax;
            y = y1 + crossing(xmax, x1, x2, y1, y2);
        } else if (c & 1) {
            x = xmin;
            y = y1 + crossing(xmin, x1, x2, y1, y2);
        } else {
            x = x1 + crossing(ymax, y1, y2, x1, x2);
            y = ymax;
        }
        if (first) {
            x1 = x;
            y1 = y;
            c1 = cliplinecode(b, x1, y1);
        } else {
            x2 = x;
            y2 = y;
            c2 = cliplinecode(b, x2, y2);
        }
    }
}

namespace {

// 10^e in single precision, as the rounded limits are shown; where single precision cannot hold
// the power (beyond about 10^38 or below 10^-45) it is taken in double precision, so that data of
// such magnitudes still get a finite, non-empty range.
double singlepower10(int e) {
    const double d = std::pow(10.0, e);
    const float f = static_cast<float>(d);
    if (std::isinf(f) || f == 0.0f)
        return d;
    return f;
}

// A range without extent (one point, one value) would draw nothing: widen it to v +- 10 % of |v|,
// or +- 1 when v = 0.
void widenrange(double& lo, double& hi) {
    if (lo != hi)
        return;
    const double d = lo == 0 ? 1 : 0.1 * std::fabs(lo);
    lo = lo - d;
    hi = hi + d;
}

void roundrange(double& lo, double& hi) {
    double m1, m2;
    int e1, e2;
    mantexp(lo, m1, e1);
    mantexp(hi, m2, e2);
    // Both mantissas are brought to the larger exponent, so that they count the same unit.
    while (e1 < e2) {
        m1 = m1 * 0.1;
        e1 = e1 + 1;
    }
    while (e2 < e1) {
        m2 = m2 * 0.1;
        e2 = e2 + 1;
    }
    // Rounds outward by whole units, a full one even from an exact mantissa: 12 to 87 gives 1 and
    // 9, hence 10 to 90.
    m1 = m1 >= 0 ? std::trunc(m1) : std::trunc(m1) - 1;
    m2 = m2 < 0 ? std::trunc(m2) : std::trunc(m2) + 1;
    const double p = singlepower10(e1);
    const double r1 = m1 * p;
    const double r2 = m2 * p;
    // Rounded limits are taken only if the data fill at least half of them. 101 to 103 would
    // become 100 to 200, so it gets 10 % on each side instead: 100.8 to 103.2.
    if (hi - lo >= (r2 - r1) * 0.5) {
        lo = r1;
        hi = r2;
    } else {
        const double d = 0.1 * (hi - lo);
        lo = lo - d;
        hi = hi + d;
    }
}

} // namespace

void equalaspect(grcontext* grc) {
    const double xw = grc->xscaleend - grc->xscalestart, yw = grc->yscaleend - grc->yscalestart;
    // With x from 0 to 10 and y from 0 to 4, y becomes -3 to 7 about its middle 2.
    if (xw > yw) {
        const double middle = (grc->yscalestart + grc->yscaleend) / 2;
        grc->yscalestart = middle - xw / 2;
        grc->yscaleend = middle + xw / 2;
    } else if (yw > xw) {
        const double middle = (grc->xscalestart + grc->xscaleend) / 2;
        grc->xscalestart = middle - yw / 2;
        grc->xscaleend = middle + yw / 2;
    }
}

void autoscale(grcontext* grc, bool doX, bool doY) {
    if (grc->grobjects.empty())
        return;
    double xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
    // A NaN coordinate fails both comparisons and leaves the extent as it was.
    auto addx = [&](double x) {
        if (x < xmin)
            xmin = x;
        if (x > xmax)
            xmax = x;
    };
    auto addy = [&](double y) {
        if (y < ymin)
            ymin = y;
        if (y > ymax)
            ymax = y;
    };
    for (size_t i = 0; i < grc->grobjects.size(); ++i) {
        prefetchobject(grc->grobjects, i + prefetchahead);
        const grobject* o = grc->grobjects[i].get();
        switch (o->otyp) {
        case otype::Ellipse: {
            const double theta = o->r;
            double a, b;
            if (!ellipseaxes(grc, *o, a, b))
                break;
            const double c = std::cos(theta), s = std::sin(theta);
            // Takes the box around the rotated rectangle that encloses the ellipse, so it can
            // exceed the curve itself: a unit circle at 45 degrees reaches 1.41.
            addx(o->x1 - std::fabs(c * a) - std::fabs(s * b));
            addx(o->x1 + std::fabs(c * a) + std::fabs(s * b));
            addy(o->y1 - std::fabs(c * b) - std::fabs(s * a));
            addy(o->y1 + std::fabs(c * b) + std::fabs(s * a));
            break;
        }
        case otype::Polygon:
        case otype::Polyline: {
            // The shorter list decides, so a point lacking one coordinate is ignored.
            const size_t n = std::min(o->pointlistx.size(), o->pointlisty.size());
            for (size_t i = 0; i < n; ++i) {
                addx(o->pointlistx[i]);
                addy(o->pointlisty[i]);
            }
            break;
        }
        default:
            addx(o->x1);
            addy(o->y1);
            addx(o->x2);
            addy(o->y2);
            break;
        }
    }
    // Converting just the extremes is enough because the logarithm keeps their order; a limit of
    // zero or less becomes -10.
    if (grc->logx) {
        xmin = safelog10(xmin);
        xmax = safelog10(xmax);
    }
    if (grc->logy) {
        ymin = safelog10(ymin);
        ymax = safelog10(ymax);
    }
    // Must precede the rounding and applies to both axes, since setscales would not update the
    // scale for an empty range.
    widenrange(xmin, xmax);
    widenrange(ymin, ymax);
    if (doX)
        roundrange(xmin, xmax);
    if (doY)
        roundrange(ymin, ymax);
    grc->xscalestart = xmin;
    grc->xscaleend = xmax;
    grc->yscalestart = ymin;
    grc->yscaleend = ymax;
    updatescale(grc);
}
