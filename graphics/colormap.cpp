/*
 * Turns a value into an opaque ARGB colour in two steps: its position c between the ends of the
 * context's colour scale, clamped to 0 to 1, then a piecewise linear ramp chosen by the scheme. It
 * only reads the context, so the scale and scheme must be set before the call.
 */
#include "graphics/colormap.h"

#include <cmath>

#include "graphics/graphmodel.h"

namespace {
int t(double x) { return static_cast<int>(std::trunc(x)); }
} // namespace

TAlphaColor colormap(const grcontext* grc, double value) {
    if (value == MISSING)
        return 0xFFFFFFFF;
    // A scale whose ends are swapped works too: the negative span reverses the ramp.
    const double span = grc->colorscalemax - grc->colorscalemin;
    double c = span == 0 ? 0.5 : (value - grc->colorscalemin) / span;
    // A value (or scale end) that is not a number has no place on the ramp: white, as missing.
    if (std::isnan(c))
        return 0xFFFFFFFF;
    // Infinite values end here at 0 or 1. NaN would pass both comparisons, hence the earlier test.
    if (c < 0)
        c = 0;
    if (c > 1)
        c = 1;
    int R = 0, G = 0, B = 0;
    switch (grc->colorscheme) {
    case 0:
        // Blue through green to red: c = 0.5 falls in the middle piece and gives R 127, G 255, B
        // 127.
        if (c < 1.0 / 3) {
            R = 0;
            G = t(3 * c * 255.9);
            B = 255;
        } else if (c < 2.0 / 3) {
            R = t(3 * (c - 1.0 / 3) * 255.9);
            G = 255;
            B = t(3 * (2.0 / 3 - c) * 255.9);
        } else {
            R = 255;
            G = t(3 * (1 - c) * 255.9);
            B = 0;
        }
        break;
    case 1:
        R = G = B = t((1 - c) * 255.9);
        break;
    case 2:
        if (c < 0.4) {
            R = t(2.5 * c * 255.9);
            G = 0;
            B = 50;
        } else if (c < 0.8) {
            R = 255;
            G = t(2.5 * (c - 0.4) * 255.9);
            B = 50;
        } else {
            R = 255;
            G = 255;
            B = t((c - 0.8) * 205 * 5 + 50);
        }
        break;
    case 3:
        if (c < 0.5) {
            R = t(200 * c + 155);
            G = 0;
            B = 0;
        } else {
            R = 255;
            G = t(2 * (c - 0.5) * 255.9);
            B = 0;
        }
        break;
    case 4:
        if (c < 0.25) {
            R = t(512 * c + 127);
            G = 0;
            B = 0;
        } else if (c < 0.5) {
            R = 255;
            G = B = t(4 * (c - 0.25) * 255);
        } else if (c < 0.75) {
            R = G = t(255 - 4 * (c - 0.5) * 255);
            B = 255;
        } else {
            R = 0;
            G = 0;
            // Falls from 255 to 127 at c = 1, mirroring the dark red start.
            B = t(255 - 4 * (c - 0.75) * 128);
        }
        break;
    default:
        break;
    }
    return 0xFF000000u + static_cast<uint32_t>(R) * 65536u + static_cast<uint32_t>(G) * 256u + static_cast<uint32_t>(B);
}
